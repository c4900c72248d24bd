// Ordering of dotted version texts.
#pragma once

namespace vlversion {

// -1, 0 or 1 as version1 is older than, the same as or newer than version2. Each text is split at
// every "." (empty parts count), each part read as atoi reads it, parts compared in order, and
// when all common parts are equal the text with more parts is the newer.
int compareVersionStrings(const char* version1, const char* version2);

} // namespace vlversion
