/*
 * Keeps the names of the user's schemes as one comma-joined value in the configuration, next to
 * the current name, while a scheme's settings live in a section bearing its name. Functions here
 * change the list, the current name or the sections; renameScheme touches the three together. No
 * list is held here between calls: a change reads it, edits it and stores it again.
 */
#include "SchemeList.h"

#include "ConfigAccess.h"

#include <VLBase.h>

namespace {

constexpr const char* kSection = "aquire";
constexpr const char* kListKey = "cfgNameList";
constexpr const char* kCurrentKey = "currentKeyName";

// Rebuilds the stored list from its entries; leading empty entries are dropped as the list is
// rebuilt one entry at a time onto an empty value.
void storeEntries(const QStringList& entries) {
    // The entries "", "a", "", "b" come out as "a,,b": the inner empty one stays, and
    // listedSchemeNames still offers nothing.
    QString list;
    for (const QString& entry : entries)
        list = list.isEmpty() ? entry : list + QLatin1Char(',') + entry;
    setCfgString(kSection, kListKey, list);
}

// Sections of config.ini that hold the program's settings.
const char* const kOwnSections[] = {"global", "login",      "save",   "aquire",   "saveParam", "saveAs",
                                    "export", "insertScan", "adjust", "autoCrop", "twain",     "info"};

} // namespace

bool isOwnSectionName(const QString& name) {
    for (const char* section : kOwnSections)
        if (name == QLatin1String(section)) return true;
    return false;
}

void removeSchemeSection(const QString& name) {
    const std::string file = configFilePath();
    // With own section names let through, removing a scheme called "save" would delete the
    // program's save settings.
    if (file.empty() || isOwnSectionName(name)) return;
    VLBase_RemoveProfileSection(file.c_str(), toLocal8BitString(name).c_str());
}

QString currentSchemeName() {
    return getCfgString(kSection, kCurrentKey, QStringLiteral("aquire"));
}

void setCurrentSchemeName(const QString& name) {
    setCfgString(kSection, kCurrentKey, name);
}

QStringList storedSchemeEntries() {
    const QString list = getCfgString(kSection, kListKey, QString());
    if (list.isEmpty()) return {};
    return list.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

QStringList listedSchemeNames() {
    const QStringList entries = storedSchemeEntries();
    for (const QString& entry : entries)
        if (entry.isEmpty()) return {};
    return entries;
}

void appendSchemeName(const QString& name) {
    const QString list = getCfgString(kSection, kListKey, QString());
    if (list.isEmpty()) {
        // Joining onto an empty value would leave an empty first entry, and listedSchemeNames
        // would then offer no scheme.
        setCfgString(kSection, kListKey, name);
        return;
    }
    if (list.split(QLatin1Char(','), Qt::KeepEmptyParts).contains(name, Qt::CaseSensitive)) return;
    setCfgString(kSection, kListKey, list + QLatin1Char(',') + name);
}

void removeSchemeName(const QString& name) {
    QStringList entries = storedSchemeEntries();
    const int at = entries.indexOf(name);
    if (at >= 0) entries.removeAt(at);
    // Stored even when the name was not found, which also sheds leading empty entries.
    storeEntries(entries);
}

void renameScheme(const QString& oldName, const QString& newName) {
    // Checked before the first write, so a refused rename leaves the current name, list and
    // section as they were.
    if (isOwnSectionName(oldName) || isOwnSectionName(newName)) return;
    if (currentSchemeName() == oldName) setCurrentSchemeName(newName);
    QStringList entries = storedSchemeEntries();
    const int at = entries.indexOf(oldName);
    if (at >= 0) entries[at] = newName;
    const std::string file = configFilePath();
    if (!file.empty())
        VLBase_RenameProfileSection(file.c_str(), toLocal8BitString(oldName).c_str(),
                                    toLocal8BitString(newName).c_str());
    storeEntries(entries);
}

void clearSchemes() {
    // Sections go first: the list is where their names come from.
    for (const QString& entry : storedSchemeEntries())
        removeSchemeSection(entry);
    setCfgString(kSection, kListKey, QString());
}
