// The list of the user's batch-scan schemes ([aquire] cfgNameList, names joined by ",") and the
// current scheme ([aquire] currentKeyName). The built-in default scheme is never listed.
#pragma once

#include <QString>
#include <QStringList>

// Name of the current scheme; "aquire" when none was chosen, which names no scheme.
QString currentSchemeName();
void setCurrentSchemeName(const QString& name);

// The list as stored, split at "," keeping empty entries.
QStringList storedSchemeEntries();
// The schemes to offer: none when the list is empty or holds an empty entry.
QStringList listedSchemeNames();

// Adds the name at the end unless it is listed already.
void appendSchemeName(const QString& name);
// Takes the first entry equal to the name out of the list.
void removeSchemeName(const QString& name);
// Renames the scheme: the current name when it named the old one, the first list entry equal to
// it and the scheme's section.
void renameScheme(const QString& oldName, const QString& newName);
// Removes every listed scheme's section and empties the list.
void clearSchemes();
