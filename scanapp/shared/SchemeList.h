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
// Whether the name is one of config.ini's own sections (settings of the program, not of a scheme).
// A scheme of such a name shares that section, so its section is never removed or renamed.
bool isOwnSectionName(const QString& name);

// Removes the scheme's section, unless it is one of the program's own sections.
void removeSchemeSection(const QString& name);

// Renames the scheme: the current name when it named the old one, the first list entry equal to
// it and the scheme's section. Nothing changes when either name is one of the program's own sections.
void renameScheme(const QString& oldName, const QString& newName);
// Removes every listed scheme's section (the program's own sections stay) and empties the list.
void clearSchemes();
