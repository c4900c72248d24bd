// Each program's merged catalogue gives one source text one translation: a text the code compares
// (the default scheme's name) or a title shown in several windows reads the same everywhere. The
// texts kept with several translations are listed with the reason; each means different things.
#include <QFile>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

struct CatalogueCase {
    const char* program;
    const char* tsFiles; // "|"-separated
    // Source texts translated differently on purpose.
    QMap<QString, QString> allowed;
};

void PrintTo(const CatalogueCase& c, std::ostream* os) {
    *os << c.program;
}

// Source text -> every translation it has, "context: translation". An unfinished or empty message
// shows its source text.
QMap<QString, QStringList> translationsOf(const QStringList& files) {
    QMap<QString, QStringList> result;
    for (const QString& path : files) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QXmlStreamReader xml(&file);
        QString context;
        QString source;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                const bool unfinished =
                    xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
                QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (unfinished || text.isEmpty()) text = source;
                result[source] << context + QStringLiteral(": ") + text;
            }
        }
        EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    }
    return result;
}

QString translationPart(const QString& entry) {
    return entry.mid(entry.indexOf(QStringLiteral(": ")) + 2);
}

class MergedCatalogue : public testing::TestWithParam<CatalogueCase> {};

TEST_P(MergedCatalogue, GivesEachSourceTextOneTranslationButTheListedOnes) {
    const CatalogueCase& c = GetParam();
    const QStringList files = QString::fromUtf8(c.tsFiles).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    ASSERT_FALSE(files.isEmpty());
    const QMap<QString, QStringList> translations = translationsOf(files);
    QStringList twice;
    for (auto it = translations.cbegin(); it != translations.cend(); ++it) {
        QSet<QString> distinct;
        for (const QString& entry : it.value())
            distinct.insert(translationPart(entry));
        if (distinct.size() > 1) twice << it.key();
        if (distinct.size() > 1 && !c.allowed.contains(it.key()))
            ADD_FAILURE() << c.program << ": \"" << it.key().toStdString() << "\" is translated as "
                          << it.value().join(QStringLiteral(" | ")).toStdString();
    }
    // An allowed text that no longer differs leaves the list.
    for (auto it = c.allowed.cbegin(); it != c.allowed.cend(); ++it)
        EXPECT_TRUE(twice.contains(it.key())) << c.program << ": \"" << it.key().toStdString()
                                              << "\" is translated once now; drop it from the list";
}

// The windows' form titles: each form's catalogue entry is that window's own title.
const std::pair<QString, QString> kFormTitle{QStringLiteral("Dialog"),
                                             QStringLiteral("each form's own title")};

const QMap<QString, QString> kScanappAllowed{
    kFormTitle,
    {QStringLiteral("Form"), QStringLiteral("each panel's own title")},
    {QStringLiteral("stop"),
     QStringLiteral("the export's button names what it stops; elsewhere a plain Stop")},
    {QStringLiteral("text"), QStringLiteral("the recognition box's placeholder, and the editor's Text tool")},
};

// In Chinese the editor's pen colour and a page's colour mode are two words; English says Color for both.
QMap<QString, QString> chineseScanappAllowed() {
    QMap<QString, QString> allowed = kScanappAllowed;
    allowed.insert(QStringLiteral("Color"),
                   QStringLiteral("the editor's pen colour, and a page's colour mode"));
    return allowed;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, MergedCatalogue,
    testing::Values(
        CatalogueCase{"VorlaScan2 zh_CN", VL_SCANAPP_ZH_CN_TS, chineseScanappAllowed()},
        CatalogueCase{"VorlaScan2 zh_EN", VL_SCANAPP_ZH_EN_TS, kScanappAllowed},
        CatalogueCase{
            "VLFWUpgradeApp zh_CN",
            VL_SOURCE_DIR "/fwtool/FWUpgrade_zh_CN.ts",
            {{QStringLiteral("exit"),
              QStringLiteral("the sign-in's exit cancels signing in; the window's leaves the tool")}}},
        CatalogueCase{"VLUpgradeApp zh_CN", VL_SOURCE_DIR "/launcher/translations/Upgrade_zh_CN.ts", {}},
        CatalogueCase{"source list zh_CN", VL_SOURCE_DIR "/maker/twainui/twainui_zh_CN.ts", {}},
        CatalogueCase{"source list zh_EN", VL_SOURCE_DIR "/maker/twainui/twainui_zh_EN.ts", {}}),
    [](const testing::TestParamInfo<CatalogueCase>& info) {
        std::string name = info.param.program;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

} // namespace
