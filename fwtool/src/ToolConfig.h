// Where the maintenance tool finds the administrator password, and the fixed sign-in values.
#pragma once

#include <QString>

#include <string>

// The fixed account name of the sign-in.
inline const QString kServiceAccountName = QStringLiteral("rovex");

// <application-data folder>/VorlaScan/Cfg/config.ini, the application-data folder being
// $XDG_DATA_HOME, else ~/.local/share; the bare "config.ini" (working directory) when neither
// can be found.
std::string toolConfigFilePath();

// The expected administrator password: [login] password of the file, unscrambled; the default
// password when the file, the key or its value is missing.
QString readExpectedPassword(const std::string& configFile);
