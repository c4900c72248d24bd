/*
 * Joins the scheme list, the scheme sections and the save parameters into what choosing a scheme
 * or starting a batch scan needs. The default scheme's name depends on the language, so names are
 * compared with the known spellings, and a stored one is mapped to the current language before its
 * section is read.
 */
#include "SchemeSelection.h"

#include "AquireIntoScheme.h"
#include "SaveParams.h"
#include "SchemeList.h"

#include <QCoreApplication>

QString defaultSchemeName() {
    return QCoreApplication::translate("SchemeSelection", "default scheme");
}

bool isDefaultSchemeName(const QString& name) {
    // The default scheme's section in either catalogue and untranslated.
    static const QString defaultNames[] = {QStringLiteral("default scheme"), QStringLiteral("Default scheme"),
                                           QStringLiteral("默认配置方案")};
    for (const QString& defaultName : defaultNames)
        if (name == defaultName) return true;
    // Covers a catalogue whose name is not among the fixed spellings.
    return name == defaultSchemeName();
}

bool isRefusedSchemeName(const QString& name) {
    // A comma would split the name when the list is read: "a,b" comes back as "a" and "b".
    return isDefaultSchemeName(name) || isOwnSectionName(name) || name.contains(QLatin1Char(','));
}

QString openingSchemeName() {
    const QString stored = currentSchemeName();
    return isDefaultSchemeName(stored) ? defaultSchemeName() : stored;
}

AquireIntoParam currentBatchParam() {
    return aquireIntoParamFrom(readAquireIntoScheme(openingSchemeName()), readSaveParams());
}

bool selectScheme(const QString& name) {
    // The names the dialog's scheme box offers: the default scheme first, then the listed ones.
    if (name != defaultSchemeName() && !listedSchemeNames().contains(name)) return false;
    const AquireIntoScheme scheme = readAquireIntoScheme(name);
    setCurrentSchemeName(name);
    writeAquireIntoScheme(name, scheme);
    return true;
}
