// The image-processing side bar and the small page dialogs: what they emit and what they read back.
#include "Dialog_ImageInfo.h"
#include "Dialog_MoveTo.h"
#include "Dialog_OpenImageIndex.h"
#include "ViewTestSupport.h"
#include "Widget_Imgproc_SideBar.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// ---- side bar ----

class SideBarTest : public testing::Test {
protected:
    // Finds a control by its object name, so renaming one in the form breaks the tests here. An
    // expectation is used because GoogleTest's fatal assertions work only in functions that return
    // void.
    template <class T>
    T* child(const char* name) {
        T* found = bar.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // One emission: image, brightness, contrast, gamma, enhance text.
    struct Applied {
        // The handle as it was emitted, kept for comparison with null or with the bar's present
        // copy. The record doesn't own the image.
        VLImage image;
        int brightness;
        int contrast;
        double gamma;
        bool enhance;
    };
    // Decodes everything since the spy was last cleared, in order of emission. The indices must
    // follow the parameter order of applyToImage.
    std::vector<Applied> applied() {
        std::vector<Applied> all;
        for (const QList<QVariant>& args : spy)
            all.push_back({args.at(0).value<VLImage>(), args.at(1).toInt(), args.at(2).toInt(),
                           args.at(3).toDouble(), args.at(4).toBool()});
        return all;
    }

    // Must stand before the spies: members are built in this order, and both spies connect to the
    // bar.
    Widget_Imgproc_SideBar bar;
    QSignalSpy spy{&bar, &Widget_Imgproc_SideBar::applyToImage};
    QSignalSpy finished{&bar, &Widget_Imgproc_SideBar::finish};
};

// Without a page the controls still work and stay in step with each other, but OK is disabled and
// the emitted image is null.
TEST_F(SideBarTest, BeforeAnyPageChangesEmitANullImage) {
    EXPECT_FALSE(child<QPushButton>("pbtn_ok")->isEnabled());
    // Moving the slider also moves the spin box, and the pair must still give one emission, not
    // two.
    child<QSlider>("slider_brightness")->setValue(10);
    const auto all = applied();
    ASSERT_EQ(all.size(), 1u) << "a brightness change emits once";
    EXPECT_EQ(all[0].image, nullptr);
    EXPECT_EQ(all[0].brightness, 10);
    EXPECT_EQ(child<QSpinBox>("spin_brightness")->value(), 10);
    // The same coupling in the other direction, from the spin box to the slider.
    child<QSpinBox>("spin_contrast")->setValue(-5);
    EXPECT_EQ(child<QSlider>("slider_contrast")->value(), -5);
    ASSERT_EQ(applied().size(), 2u);
    EXPECT_EQ(applied()[1].contrast, -5);
    EXPECT_EQ(applied()[1].brightness, 10) << "every emission carries all four values";
}

TEST_F(SideBarTest, OneGammaStepEmitsTwiceWithEqualValues) {
    // The slider counts hundredths, so 101 stands for a gamma of 1.01. A gamma step is expected to
    // emit twice, unlike brightness, and both emissions must already carry the new value.
    child<QSlider>("slider_gamma")->setValue(101);
    auto all = applied();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_DOUBLE_EQ(all[0].gamma, 1.01);
    EXPECT_DOUBLE_EQ(all[1].gamma, 1.01);
    spy.clear();
    child<QDoubleSpinBox>("dspin_gamma")->setValue(2.5);
    EXPECT_EQ(child<QSlider>("slider_gamma")->value(), 250);
    EXPECT_EQ(spy.count(), 2);
    spy.clear();
    // The check box has no partner control and emits once.
    child<QCheckBox>("checkBox_enhanceText")->setChecked(true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(applied()[0].enhance);
}

// Guards the way from typed text through the whole-number slider and back. In binary, 0.29 × 100
// lies just below 29, so cutting it would give 28 and rewrite the text as 0.28; rounding keeps it.
TEST_F(SideBarTest, TypedGammaIsKeptAsTyped) {
    auto* spin = child<QDoubleSpinBox>("dspin_gamma");
    for (const char* typed : {"0.29", "3.41"}) {
        // Selects the old text, so the typed digits replace it.
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QString::fromLatin1(typed));
        const double expected = QString::fromLatin1(typed).toDouble();
        EXPECT_EQ(spin->text(), QString::fromLatin1(typed));
        EXPECT_EQ(child<QSlider>("slider_gamma")->value(), qRound(expected * 100)) << typed;
        ASSERT_FALSE(applied().empty());
        // Single keystrokes may emit values of their own, so only the last emission is compared
        // with the finished number.
        EXPECT_DOUBLE_EQ(applied().back().gamma, expected) << typed;
    }
}

TEST_F(SideBarTest, NewSourceResetsTheControlsAndEmitsWithTheNewCopy) {
    ImagePtr page = makeImage(VLBASE_IMGTYPE_GRAY, 20, 10);
    // Putting a control to the value it already has changes nothing, so the reset emits nothing
    // here.
    bar.setSourceImage(page.get());
    EXPECT_EQ(spy.count(), 0) << "controls already at their defaults";
    // The bar works on its own copy, so the caller keeps ownership of the page it passed in.
    VLImage kept = bar.sourceImage();
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, page.get()) << "a copy";
    // Moves two of the controls off their defaults, so that the next source has something to
    // reset. Contrast stays at 0 and will add no emission.
    child<QSpinBox>("spin_brightness")->setValue(30);
    child<QDoubleSpinBox>("dspin_gamma")->setValue(0.5);
    spy.clear();
    ImagePtr next = makeImage(VLBASE_IMGTYPE_GRAY, 30, 10);
    bar.setSourceImage(next.get());
    const auto all = applied();
    ASSERT_EQ(all.size(), 3u) << "brightness once, gamma twice";
    // Even the first emission carries the new copy, so the bar has to replace its image before it
    // resets the controls. The other order would send the old image with half-reset values.
    for (const Applied& a : all) {
        EXPECT_EQ(a.image, bar.sourceImage());
        EXPECT_NE(a.image, nullptr);
    }
    VLImageInfo info{};
    VLBase_GetImageInfo(bar.sourceImage(), &info);
    // The two pages differ in width, 20 against 30, which tells whose copy the bar now holds.
    EXPECT_EQ(info.width, 30u);
    // The last emission must show the full reset; the ones before it may still carry a value not
    // yet reset.
    EXPECT_EQ(all.back().brightness, 0);
    EXPECT_DOUBLE_EQ(all.back().gamma, 1.0);
}

TEST_F(SideBarTest, CancelResetsThenFinishesOkKeepsTheValues) {
    // The controls are at their defaults, so cancelling resets nothing and only the finish signal
    // comes, with false.
    child<QPushButton>("pbtn_cancel")->click();
    EXPECT_EQ(spy.count(), 0);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());

    child<QSpinBox>("spin_contrast")->setValue(7);
    // The button starts disabled, and click() on a disabled button does nothing.
    bar.setOkEnabled(true);
    finished.clear();
    child<QPushButton>("pbtn_ok")->click();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    // Accepting leaves the controls alone, unlike cancelling or restoring.
    EXPECT_EQ(child<QSpinBox>("spin_contrast")->value(), 7);

    spy.clear();
    child<QPushButton>("pbtn_restoreDefault")->click();
    // Only contrast differs from its default, so the reset emits once.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(finished.count(), 1) << "restoring emits no finish";
    EXPECT_EQ(child<QSpinBox>("spin_contrast")->value(), 0);
}

TEST_F(SideBarTest, PaintsTheLightPanelWithAGreyOutline) {
    // The sampled points depend on this size: the outline lies on column 0 and on the last pixel,
    // 219, 375. They also assume a device pixel ratio of 1, as grab() returns a larger picture
    // otherwise.
    bar.resize(220, 376);
    const QImage shot = bar.grab().toImage();
    EXPECT_EQ(shot.pixel(0, 100), QColor("gray").rgb());
    EXPECT_EQ(shot.pixel(219, 375), QColor("gray").rgb());
    EXPECT_EQ(shot.pixel(5, 330), 0xFFF0F0F0u);
}

// ---- image information ----

QStringList childTexts(QTreeWidgetItem* top, int column) {
    // Reads the direct children only, in the order shown, from the given column.
    QStringList texts;
    for (int i = 0; i < top->childCount(); ++i)
        texts << top->child(i)->text(column);
    return texts;
}

// The names decide how many rows there are. Six names with four values leave two rows showing
// "None", and three names with five values drop the last two values.
TEST(ImageInfoDialog, MissingValuesShowNoneExtraValuesAreDropped) {
    const QStringList fileNames{"n1", "n2", "n3", "n4", "n5", "n6"};
    Dialog_ImageInfo dialog(fileNames, {"v1", "v2", "v3", "v4"}, {"w", "h", "dpi"},
                            {"1", "2", "3", "4", "5"});
    auto* tree = dialog.findChild<QTreeWidget*>("treeWidget");
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("File"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Image"));
    EXPECT_EQ(childTexts(tree->topLevelItem(0), 0), fileNames);
    EXPECT_EQ(childTexts(tree->topLevelItem(0), 1), (QStringList{"v1", "v2", "v3", "v4", "None", "None"}));
    EXPECT_EQ(childTexts(tree->topLevelItem(1), 1), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_EQ(tree->columnWidth(0), 180);
    // The dialog sets this lower-case text itself; it is not Qt's standard label.
    EXPECT_EQ(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->text(),
              QStringLiteral("ok"));
}

TEST(ImageInfoDialog, EmptyListsGiveTheTwoRowsAlone) {
    // A value without a name makes no row, and the two headings stay even when they have nothing
    // under them.
    Dialog_ImageInfo dialog({}, {}, {}, {"stray"});
    auto* tree = dialog.findChild<QTreeWidget*>("treeWidget");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 0);
}

// ---- page move and page jump ----

struct PositionCase {
    // The current page and the answer count from 0, while the shown and chosen numbers are those
    // in the spin box and count from 1.
    int count;
    int current;
    int shown;
    int chosen; // value set before accepting, 0 for none
    int answer;
};

class PositionDialogs : public testing::TestWithParam<PositionCase> {};

// Runs either dialog through the same steps, with the getter passed as a member pointer because
// the two classes name it differently. The shown value is read before the box is changed.
template <class Dialog>
int runPositionDialog(const PositionCase& c, int (Dialog::*read)() const, int* shown) {
    Dialog dialog(c.count, c.current);
    // The dialog's type is a template parameter, so the keyword is needed for findChild to be
    // parsed as a template.
    auto* spin = dialog.template findChild<QSpinBox*>("spinBox");
    *shown = spin->value();
    if (c.chosen) spin->setValue(c.chosen);
    // Clicking OK accepts the dialog without exec(), so no event loop blocks the test. The dialog
    // object is still alive when its answer is read.
    dialog.template findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    return (dialog.*read)();
}

TEST_P(PositionDialogs, ShowTheCurrentPageAndAnswerAZeroBasedIndex) {
    const PositionCase& c = GetParam();
    int shown = 0;
    EXPECT_EQ(runPositionDialog<Dialog_MoveTo>(c, &Dialog_MoveTo::getTargetIndex, &shown), c.answer);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(runPositionDialog<Dialog_OpenImageIndex>(c, &Dialog_OpenImageIndex::getPageIndex, &shown),
              c.answer);
    EXPECT_EQ(shown, c.shown);
}

// This table has no name generator, so its cases are only numbered; this text tells which one
// failed.
void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << c.count << "_pages_at_" << c.current << "_choose_" << c.chosen;
}

// In the first case page index 2 of 7 shows as 3, and choosing 7 answers 6. Out of range, 5 of 1
// page becomes 1 and -3 becomes 1, so both answer 0.
INSTANTIATE_TEST_SUITE_P(Cases, PositionDialogs,
                         testing::Values(PositionCase{7, 2, 3, 7, 6}, PositionCase{7, 2, 3, 0, 2},
                                         PositionCase{1, 0, 1, 0, 0},
                                         PositionCase{1, 0, 1, 5, 0},    // clamped by the spin box
                                         PositionCase{7, 2, 3, -3, 0})); // likewise

// The button texts and titles expected here are the source texts, the keys by which the catalogues
// below are searched.
TEST(PositionDialogs, JumpDialogNamesItsButtons) {
    Dialog_OpenImageIndex jump(3, 0);
    auto* box = jump.findChild<QDialogButtonBox*>();
    EXPECT_EQ(box->button(QDialogButtonBox::Ok)->text(), QStringLiteral("ok"));
    EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("cancel"));
    EXPECT_EQ(jump.windowTitle(), QStringLiteral("Open Page"));
    Dialog_MoveTo move(3, 0);
    EXPECT_EQ(move.windowTitle(), QStringLiteral("move to"));
}

} // namespace

// ---- catalogues ----

struct CatalogueCase {
    // A path in Qt's resources, so the catalogue is read from the program itself and not from
    // disk.
    const char* catalogue;
    const char* context;
    // The lookup key, which must match the text in the program letter for letter, odd grammar
    // included.
    const char* source;
    const char* expected;
};

void PrintTo(const CatalogueCase& c, std::ostream* os) {
    // ":/translation/Scanner_zh_CN.qm" names its cases "CN_<context>".
    *os << QString::fromLatin1(c.catalogue).section(QLatin1Char('_'), -1).left(2).toStdString() << "_"
        << c.context;
}

class ViewCatalogues : public testing::TestWithParam<CatalogueCase> {};

// The translator is asked directly and never installed, so the result depends on one catalogue and
// not on the application's language.
TEST_P(ViewCatalogues, TheApplicationCataloguesCarryTheTexts) {
    const CatalogueCase& c = GetParam();
    QTranslator translator;
    ASSERT_TRUE(translator.load(QString::fromLatin1(c.catalogue)));
    // A text without an entry comes back empty from the translator, with no fallback to the source
    // text. So the "Enhance Text" case, where both texts are equal, still proves that the entry
    // exists.
    EXPECT_EQ(translator.translate(c.context, c.source), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewCatalogues,
    testing::Values(CatalogueCase{":/translation/Scanner_zh_CN.qm", "Dialog_FullScreen", "Exit fullscreen",
                                  "按ESC退出全屏"},
                    CatalogueCase{":/translation/Scanner_zh_EN.qm", "Dialog_FullScreen", "Exit fullscreen",
                                  "Press ESC to exit full screen"},
                    CatalogueCase{":/translation/Scanner_zh_CN.qm", "Dialog_MoveTo", "move to", "移动到"},
                    CatalogueCase{":/translation/Scanner_zh_EN.qm", "Widget_Imgproc_SideBar", "Enhance Text",
                                  "Enhance Text"},
                    CatalogueCase{":/translation/Scanner_zh_CN.qm", "PageCommands", "unsupported file format",
                                  "拖拽仅支持jpg、bmp、png、pnm、tif/tiff、gif、pdf和ofd格式"}));

// The page list's insertion messages, as the table of the list's messages gives them.
const char* const kEnglish = ":/translation/Scanner_zh_EN.qm";
// These pointers are constants set at compile time, so they are ready when the table below is
// built during start-up.
const char* const kChinese = ":/translation/Scanner_zh_CN.qm";
// A second table for the same test needs its own prefix. The keys differ in two ways, one file or
// some files and the end or a given location, and each combination has its own sentence in both
// languages.
INSTANTIATE_TEST_SUITE_P(
    InsertionMessages, ViewCatalogues,
    testing::Values(
        CatalogueCase{kEnglish, "PageCommands", "tips", "Prompt"},
        CatalogueCase{kEnglish, "PageCommands", "Question", "Ask"},
        CatalogueCase{kChinese, "PageCommands", "tips", "提示"},
        CatalogueCase{kChinese, "PageCommands", "Question", "询问"},
        CatalogueCase{kEnglish, "PageCommands", "unsupported file format",
                      "Drag and drop only supports jpg, bmp, png, pnm, tif/tiff, gif, pdf and ofd format"},
        CatalogueCase{kEnglish, "PageCommands", "file have been loaded", "File loaded!"},
        CatalogueCase{kChinese, "PageCommands", "file have been loaded", "文件已经加载！"},
        CatalogueCase{kEnglish, "PageCommands", "file have been loaded, do you want to move to end?",
                      "File loaded; move it to the end?"},
        CatalogueCase{kChinese, "PageCommands", "file have been loaded, do you want to move to end?",
                      "文件已经加载，是否将其移动到末尾？"},
        CatalogueCase{kEnglish, "PageCommands",
                      "file have been loaded, do you want to move to specified location?",
                      "File loaded; move it to the specified location?"},
        CatalogueCase{kChinese, "PageCommands",
                      "file have been loaded, do you want to move to specified location?",
                      "文件已经加载，是否将其移动到指定位置？"},
        CatalogueCase{kEnglish, "PageCommands", "some files have been loaded, do you want to move to end?",
                      "A file is loaded; move it to the end?"},
        CatalogueCase{kChinese, "PageCommands", "some files have been loaded, do you want to move to end?",
                      "有文件已经加载，是否将其移动到末尾？"},
        CatalogueCase{kEnglish, "PageCommands",
                      "some files have been loaded, do you want to move to specified location?",
                      "A file is loaded; move it to the specified location?"},
        CatalogueCase{kChinese, "PageCommands",
                      "some files have been loaded, do you want to move to specified location?",
                      "有文件已经加载，是否将其移动到指定位置？"}));
