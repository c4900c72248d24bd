// Both Qt programs of the service side show Chinese texts (the maintenance tool always, the
// installer launcher by default): without an installed font that has their glyphs every text is a
// row of empty boxes. scripts/install-deps installs one; this fails when none is there.
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Catalogue {
    const char* program;
    const char* path; // below the source folder
};

void PrintTo(const Catalogue& c, std::ostream* os) {
    *os << c.program;
}

// The characters beyond ASCII of every translation in a Qt Linguist file.
QSet<uint> translatedCharacters(const QString& path) {
    QSet<uint> characters;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return characters;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != QLatin1String("translation")) continue;
        for (uint character : reader.readElementText(QXmlStreamReader::IncludeChildElements).toUcs4())
            if (character > 0x7F) characters.insert(character);
    }
    return characters;
}

QString missingFrom(const QString& family, const QSet<uint>& characters) {
    const QFontMetrics metrics{QFont(family)};
    QString missing;
    for (uint character : characters)
        if (!metrics.inFontUcs4(character)) missing += QString::fromUcs4(&character, 1);
    return missing;
}

class InstalledFonts : public testing::TestWithParam<Catalogue> {};

TEST_P(InstalledFonts, HaveEveryCharacterOfTheChineseCatalogue) {
    const QSet<uint> characters =
        translatedCharacters(QStringLiteral(VL_SOURCE_DIR "/") + QString::fromLatin1(GetParam().path));
    ASSERT_GT(characters.size(), 20) << "the catalogue was read";

    const QStringList families = QFontDatabase().families(QFontDatabase::SimplifiedChinese);
    ASSERT_FALSE(families.isEmpty()) << "no font for Simplified Chinese is installed";
    QStringList shortOf;
    for (const QString& family : families) {
        const QString missing = missingFrom(family, characters);
        if (missing.isEmpty()) return;
        shortOf << family + QStringLiteral(" lacks ") + missing;
    }
    ADD_FAILURE() << "no installed font has every character: "
                  << shortOf.join(QStringLiteral("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Catalogues, InstalledFonts,
    testing::Values(Catalogue{"MaintenanceTool", "fwtool/FWUpgrade_zh_CN.ts"},
                    Catalogue{"InstallerLauncher", "launcher/translations/Upgrade_zh_CN.ts"}),
    [](const testing::TestParamInfo<Catalogue>& info) { return std::string(info.param.program); });

} // namespace
