// The stored form of the administrator password ([login] password of config.ini).
#pragma once

#include <QString>

// The password used when nothing is stored.
inline const QString kDefaultAdminPassword = QStringLiteral("kelpimora");

// Pads the password with '+' to the next multiple of four (one to four characters) and reads
// the four-column grid it fills column by column. Characters are whole code points: one beyond 16
// bits (an emoji) counts once and is never split.
QString scramblePassword(const QString& password);

// Reads a stored text back row by row, drops the last (length mod 4) characters and every '+'.
// A stored text that is empty or reads back as the empty password (only '+', or shorter than four
// characters) gives the default password.
QString unscramblePassword(const QString& stored);
