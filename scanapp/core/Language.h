// The language of the user interface, settled once at start: the stored choice, replaced by the last
// "-language=" option of the command line; anything but "english" is Chinese.
#pragma once

#include <QString>
#include <QStringList>

extern const char* const kLanguageChinese; // "chinese"
extern const char* const kLanguageEnglish; // "english"

// arguments: the whole command line, the program first (it is never read as an option).
QString chooseLanguage(const QString& stored, const QStringList& arguments);

// What the chosen language loads: Qt's own catalogue (Chinese only, else empty), the application's
// catalogue and the code page handed to the language library.
QString qtCatalogueFor(const QString& language);
QString applicationCatalogueFor(const QString& language);
int codePageFor(const QString& language);
