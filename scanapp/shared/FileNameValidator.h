// What the file-name edits (batch prefix, save-as, export) accept: no backslash, slash, colon,
// asterisk, question mark, double quote, less-than, greater-than or vertical bar.
#pragma once

#include <QString>

// The pattern the edits' validators use; a validator matches it against the whole text.
inline const QString kFileNamePattern = QStringLiteral("[^\\\\/:*?\"<>|]+$");

// True when the whole text matches the pattern (an empty text does not).
bool isAcceptableFileNameText(const QString& text);
