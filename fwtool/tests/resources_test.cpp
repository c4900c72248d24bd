/*
 * Checks that the resources built into the program can be found and used: the tool's Chinese
 * texts, Qt's own catalogue and the waiting animation. The catalogue rows ask one shared
 * translator directly, so nothing is installed in the application and the rows can't influence
 * each other.
 */
#include "Dialog_upgradeFirmware.h"

#include <QApplication>
#include <QImageReader>
#include <QTranslator>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct CatalogueRow {
    const char* context;
    const char* source;
    const char* chinese;
};

void PrintTo(const CatalogueRow& row, std::ostream* os) {
    *os << row.context << ": " << row.source;
}

class ToolCatalogue : public testing::TestWithParam<CatalogueRow> {
protected:
    // Runs once before the first row, so the catalogue is loaded a single time for the whole
    // table.
    static void SetUpTestSuite() {
        ASSERT_TRUE(catalogue().load(QStringLiteral(":translation/FWUpgrade_zh_CN.qm")));
    }
    // A static inside the function is created on first use, which lets the static set-up and every
    // row reach the same translator.
    static QTranslator& catalogue() {
        static QTranslator translator;
        return translator;
    }
};

TEST_P(ToolCatalogue, TranslatesTheToolsTexts) {
    EXPECT_EQ(catalogue().translate(GetParam().context, GetParam().source),
              QString::fromUtf8(GetParam().chinese));
}

// A text is looked up by its context together with its source, so both must match the catalogue
// character for character, punctuation included.
INSTANTIATE_TEST_SUITE_P(
    Rows, ToolCatalogue,
    testing::Values(CatalogueRow{"LoginDialog", "exit", "取消"},
                    CatalogueRow{"LoginDialog", "wrong account or password", "账户或密码错误"},
                    CatalogueRow{"MainWindow", "MainWindow", "扫描仪维护工具"},
                    CatalogueRow{"MainWindow", "Color", "24位彩色"},
                    CatalogueRow{"MainWindow", "ZIP Files(*.zip *.zip)", "压缩文件(*.zip)"},
                    CatalogueRow{"MainWindow", "the selected firmware is not newer than the current version",
                                 "选择的固件版本比当前版本低"},
                    CatalogueRow{"Dialog_updateProgress", "Dialog", "下载"},
                    CatalogueRow{"Dialog_upgradeFirmware", "firmware upgrade in progress, please wait...",
                                 "设备固件自动升级中...\n请勿拔除USB设备！"},
                    CatalogueRow{"Dialog_upgradeFirmware", "gif", ""}));

TEST(QtCatalogue, IsEmbeddedWithItsOwnTexts) {
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":translation/qt_zh_CN.qm")));
    EXPECT_FALSE(translator.isEmpty());
    // This context belongs to Qt itself, so a hit shows that the file holds Qt's texts and not the
    // tool's.
    EXPECT_EQ(translator.translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
}

TEST(WaitingAnimation, IsAPlayableAnimation) {
    QImageReader reader(QStringLiteral(":images/image_rsc/logo/waiting.gif"));
    ASSERT_TRUE(reader.supportsAnimation());
    const int frames = reader.imageCount();
    // Guards the loop below, which would pass without checking anything if the count were zero.
    EXPECT_GT(frames, 1);
    for (int frame = 0; frame < frames; ++frame)
        EXPECT_FALSE(reader.read().isNull()) << frame;
}

} // namespace
