// Choosing the batch-scan scheme without the batch-scan dialog: the default scheme's name in every
// language, the names a scheme cannot take, the parameters of a batch scan with the current scheme,
// and making a scheme the current one (the main window's scheme box).
#pragma once

#include "AquireIntoParam.h"

#include <QString>

// The section name of the built-in default scheme in the current language.
QString defaultSchemeName();
// The default scheme's section name in any language.
bool isDefaultSchemeName(const QString& name);
// Names a scheme cannot take: the program's own sections, the default scheme's name in any language,
// names holding "," (the list separator). Blank names are refused as empty by the dialog.
bool isRefusedSchemeName(const QString& name);

// The scheme the batch-scan dialog opens with: the stored current scheme, where the default scheme
// chosen under another language is this language's default scheme.
QString openingSchemeName();
// The parameters of a batch scan with that scheme and the save parameters read now.
AquireIntoParam currentBatchParam();

// When the name is the default scheme's (in this language) or a listed scheme's: makes it the current
// scheme and writes its section back in full (every key, defaults where keys were missing); answers
// true. Otherwise nothing changes and the answer is false.
bool selectScheme(const QString& name);
