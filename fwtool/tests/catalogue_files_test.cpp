// The Chinese catalogues of the two Qt programs of the service side, the maintenance tool (always
// Chinese) and the installer launcher (Chinese by default), read as their source files: every
// message shown is translated, and an installed font has every character of the translations
// (without one every text is a row of empty boxes; scripts/install-deps installs one).
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

struct Catalogue {
    const char* program;
    const char* path; // below the source folder
};

// GoogleTest finds this by argument lookup and prints the program's name instead of the
// parameter's raw bytes.
void PrintTo(const Catalogue& c, std::ostream* os) {
    *os << c.program;
}

struct Message {
    QString context;
    QString source;
    QString translation;
    // True when the translation element carries no type attribute, such as "unfinished".
    bool finished;
};

// The messages of a Qt Linguist file.
std::vector<Message> readMessages(const QString& path) {
    std::vector<Message> messages;
    QFile file(path);
    // An unreadable file gives an empty list, which the size assertions of both tests turn into a
    // failure.
    if (!file.open(QIODevice::ReadOnly)) return messages;
    QXmlStreamReader reader(&file);
    QString context;
    // Malformed XML also ends the loop, keeping the messages read so far.
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) continue;
        if (reader.name() == QLatin1String("name")) {
            // A context's name comes before its messages, so it holds for each message until the
            // next name.
            context = reader.readElementText();
        } else if (reader.name() == QLatin1String("message")) {
            // The entry is added at the start tag; the source and translation elements that follow
            // fill in the last entry.
            messages.push_back({context, {}, {}, true});
        } else if (reader.name() == QLatin1String("source") && !messages.empty()) {
            messages.back().source = reader.readElementText();
        } else if (reader.name() == QLatin1String("translation") && !messages.empty()) {
            messages.back().finished = reader.attributes().value(QLatin1String("type")).isEmpty();
            // Plural translations sit in child elements, which readElementText would otherwise
            // report as an error.
            messages.back().translation = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    return messages;
}

// VL_SOURCE_DIR has to be a string literal, as it is joined to the slash at compile time.
QString catalogueFile(const Catalogue& catalogue) {
    return QStringLiteral(VL_SOURCE_DIR "/") + QString::fromLatin1(catalogue.path);
}

// The characters beyond ASCII of every translation.
QSet<uint> translatedCharacters(const std::vector<Message>& messages) {
    // Holds whole code points rather than UTF-16 units, so a character stored as a surrogate pair
    // is looked up as one.
    QSet<uint> characters;
    for (const Message& message : messages)
        for (uint character : message.translation.toUcs4())
            if (character > 0x7F) characters.insert(character);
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
    const QSet<uint> characters = translatedCharacters(readMessages(catalogueFile(GetParam())));
    // Guards against an empty pass: with no characters to look for, the first font would lack
    // nothing.
    ASSERT_GT(characters.size(), 20) << "the catalogue was read";

    const QStringList families = QFontDatabase().families(QFontDatabase::SimplifiedChinese);
    ASSERT_FALSE(families.isEmpty()) << "no font for Simplified Chinese is installed";
    QStringList shortOf;
    for (const QString& family : families) {
        const QString missing = missingFrom(family, characters);
        // One complete font is enough, so the test passes here; the failure below is reached only
        // when each family lacks something.
        if (missing.isEmpty()) return;
        shortOf << family + QStringLiteral(" lacks ") + missing;
    }
    ADD_FAILURE() << "no installed font has every character: "
                  << shortOf.join(QStringLiteral("; ")).toStdString();
}

class CatalogueFile : public testing::TestWithParam<Catalogue> {};

TEST_P(CatalogueFile, TranslatesEveryMessage) {
    const std::vector<Message> messages = readMessages(catalogueFile(GetParam()));
    // Without this an empty list would pass, as the loop would check nothing.
    ASSERT_GT(messages.size(), 5u) << "the catalogue was read";
    for (const Message& message : messages) {
        // EXPECT rather than ASSERT lets the loop go on, so one run names each untranslated
        // message.
        EXPECT_TRUE(message.finished && !message.translation.isEmpty())
            << message.context.toStdString() << ": " << message.source.toStdString();
    }
}

// The program names become part of the test names, so they must be unique and contain only
// letters, digits and underscores.
const Catalogue kCatalogues[] = {{"MaintenanceTool", "fwtool/FWUpgrade_zh_CN.ts"},
                                 {"InstallerLauncher", "launcher/translations/Upgrade_zh_CN.ts"}};

// Replaces GoogleTest's index suffix, so a test ends in "/MaintenanceTool" instead of "/0".
std::string programName(const testing::TestParamInfo<Catalogue>& info) {
    return info.param.program;
}

// Each fixture class is a suite of its own and needs its own instantiation; two catalogues and two
// tests give four runs.
INSTANTIATE_TEST_SUITE_P(Catalogues, InstalledFonts, testing::ValuesIn(kCatalogues), programName);
INSTANTIATE_TEST_SUITE_P(Catalogues, CatalogueFile, testing::ValuesIn(kCatalogues), programName);

} // namespace
