// The cache folder, where pages of a normal scan wait until the user saves them under names of
// their own. A listed page inside it counts as unsaved.
#pragma once

#include <QString>

// <documents>/<program name>/Cache/, standardised.
QString defaultCachePath();

// [save] cachePath of config.ini, or the default when the key is missing or empty. Creates nothing.
QString getCachePath();

// True when the page's path lies inside the cache folder. Both are standardised paths, compared
// case-sensitively; a cache folder stored without its final separator still matches only its own
// contents, and an empty cache folder matches nothing.
bool isCachePage(const QString& pagePath, const QString& cachePath);
