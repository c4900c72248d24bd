// The simulated scanner's settings window on screen (offscreen): what it offers, in both
// languages, and what its buttons answer.
#include "SettingsDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

vlsane::SettingsRequest deviceRequest(bool mayScan) {
    vlsane::SettingsRequest request;
    request.device = "VORLASCAN R700";
    request.mayScan = mayScan;
    request.choices = {{vlsane::SettingColorMode, vlsane::SettingsChoice::List, 2, {0, 1, 2}},
                       {vlsane::SettingResolution, vlsane::SettingsChoice::Range, 200, {100, 600, 50}},
                       {vlsane::SettingDuplex, vlsane::SettingsChoice::Bool, 0, {}},
                       {vlsane::SettingPaperSize, vlsane::SettingsChoice::List, 1, {1, 3, 5}}};
    return request;
}

QStringList itemTexts(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

class SettingsWindow : public ::testing::Test {
protected:
    void TearDown() override {
        if (catalogue_) QApplication::removeTranslator(catalogue_.get());
    }
    void useCatalogue(const char* file) {
        catalogue_ = std::make_unique<QTranslator>();
        ASSERT_TRUE(catalogue_->load(QString::fromLatin1(file)));
        QApplication::installTranslator(catalogue_.get());
    }
    static QComboBox* box(const QDialog& dialog, const char* name) {
        return dialog.findChild<QComboBox*>(QString::fromLatin1(name));
    }

    std::unique_ptr<QTranslator> catalogue_;
};

TEST_F(SettingsWindow, OffersTheDevicesOptionsWithTheCurrentOnesShown) {
    useCatalogue(":/translation/vlsane_settings_zh_EN.qm");
    SettingsDialog dialog(deviceRequest(true));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Scan settings - VORLASCAN R700"));
    ASSERT_NE(box(dialog, "colorModeBox"), nullptr);
    EXPECT_EQ(
        itemTexts(box(dialog, "colorModeBox")),
        (QStringList{QStringLiteral("Black and white"), QStringLiteral("Grey"), QStringLiteral("Colour")}));
    EXPECT_EQ(box(dialog, "colorModeBox")->currentText(), QStringLiteral("Colour"));
    EXPECT_EQ(box(dialog, "resolutionBox")->count(), 11) << "100 to 600 dpi in steps of 50";
    EXPECT_EQ(box(dialog, "resolutionBox")->currentText(), QStringLiteral("200 dpi"));
    EXPECT_EQ(itemTexts(box(dialog, "duplexBox")),
              (QStringList{QStringLiteral("One side"), QStringLiteral("Both sides")}));
    EXPECT_EQ(itemTexts(box(dialog, "paperSizeBox")),
              (QStringList{QStringLiteral("A4 (210 x 297 mm)"), QStringLiteral("Letter (8.5 x 11 in)"),
                           QStringLiteral("A5 (148 x 210 mm)")}));
    for (const char* button : {"scanButton", "okButton", "cancelButton"}) {
        const auto* shown = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(shown, nullptr) << button;
        EXPECT_TRUE(shown->isVisible()) << button;
    }
}

TEST_F(SettingsWindow, SpeaksChinese) {
    useCatalogue(":/translation/vlsane_settings_zh_CN.qm");
    SettingsDialog dialog(deviceRequest(true));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("扫描设置 - VORLASCAN R700"));
    EXPECT_EQ(itemTexts(box(dialog, "colorModeBox")),
              (QStringList{QStringLiteral("黑白"), QStringLiteral("灰度"), QStringLiteral("彩色")}));
    EXPECT_EQ(itemTexts(box(dialog, "duplexBox")),
              (QStringList{QStringLiteral("单面"), QStringLiteral("双面")}));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->text(), QStringLiteral("确定"));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"))->text(), QStringLiteral("取消"));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("scanButton"))->text(), QStringLiteral("扫描"));
}

TEST_F(SettingsWindow, TheButtonsAnswerWithTheChoices) {
    struct Case {
        const char* script;
        bool mayScan;
        vlsane::SettingsAnswer::Action action;
        std::vector<std::pair<std::string, int32_t>> values;
    };
    const Case cases[] = {
        {"colorMode=1 resolution=300 paperSize=5 accept",
         false,
         vlsane::SettingsAnswer::Accept,
         {{"colorMode", 1}, {"duplex", 0}, {"paperSize", 5}, {"resolution", 300}}},
        {"colorMode=0 duplex=1 scan",
         true,
         vlsane::SettingsAnswer::Scan,
         {{"colorMode", 0}, {"duplex", 1}, {"paperSize", 1}, {"resolution", 200}}},
        {"colorMode=0 cancel", true, vlsane::SettingsAnswer::Cancel, {}},
        {"scan", false, vlsane::SettingsAnswer::Cancel, {}},                 // no Scan button
        {"paperSize=4 accept", true, vlsane::SettingsAnswer::Cancel, {}},    // legal is not offered
        {"resolution=275 accept", true, vlsane::SettingsAnswer::Cancel, {}}, // off the steps
    };
    for (const Case& c : cases) {
        SettingsDialog dialog(deviceRequest(c.mayScan));
        dialog.show();
        if (!dialog.play(QString::fromLatin1(c.script))) dialog.reject();
        const vlsane::SettingsAnswer answer = dialog.answer();
        EXPECT_EQ(answer.action, c.action) << c.script;
        EXPECT_EQ(answer.values, c.values) << c.script;
        EXPECT_FALSE(dialog.isVisible()) << c.script;
    }
}

TEST_F(SettingsWindow, ClosingTheWindowCancels) {
    SettingsDialog dialog(deviceRequest(true));
    dialog.show();
    ASSERT_TRUE(dialog.choose("colorMode", 0));
    dialog.close();
    EXPECT_EQ(dialog.answer().action, vlsane::SettingsAnswer::Cancel);
    EXPECT_TRUE(dialog.answer().values.empty());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
