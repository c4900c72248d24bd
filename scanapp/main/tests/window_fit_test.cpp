// Every top-level window and dialog of the scanning application fits a 1280 x 800 screen in both
// languages; message boxes leave a window manager room for their whole title and an about box
// shows the program's icon.
#include "core/Language.h"
#include "MainWindow.h"
#include "Widget_StatusBar.h"

#include "dialogs/Dialog_Admin.h"
#include "dialogs/Dialog_AquireInto.h"
#include "dialogs/Dialog_ClrCache.h"
#include "dialogs/Dialog_Export.h"
#include "dialogs/Dialog_ExportImageFile.h"
#include "dialogs/Dialog_Feedback.h"
#include "shared/ElidedLabel.h"
#include "views/Dialog_FullScreen.h"
#include "views/editing/Dialog_ImageEditor.h"
#include "views/Dialog_ImageInfo.h"
#include "views/editing/Dialog_ImgProc_Adjust.h"
#include "views/editing/Dialog_ImgProc_AutoCrop.h"
#include "dialogs/Dialog_Input.h"
#include "dialogs/Dialog_InsertIndex.h"
#include "dialogs/Dialog_LogManager.h"
#include "views/Dialog_MoveTo.h"
#include "views/editing/Dialog_MultiRotate.h"
#include "views/editing/Dialog_MultiRotateImageFile.h"
#include "views/Dialog_OpenImageIndex.h"
#include "dialogs/Dialog_SaveAs.h"
#include "dialogs/Dialog_SaveMessageBox.h"
#include <Dialog_WaitingOcr.h>
#include "dialogs/Dialog_WriteSettings.h"
#include <Dialog_updateProgress.h>
#include "dialogs/Dialog_upgrade.h"
#include <FakeUserPrompts.h>
#include "ScreenFit.h"
#include <SourceListDialog.h>
#include "core/VersionDll.h"
#include <vl_image_ptr.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <memory>

namespace {

// Builds the scanning application's windows and checks their size, text shortening, tool row
// wrapping, title bar hints and message box icons. The tests on LanguageFixture run once per
// language: the fixture installs the translators before a test body creates any window, and
// removes them after the body's windows are gone. Tables of factory functions let one loop build,
// check and destroy one window at a time. FakeUserPrompts objects are in place before the windows
// that need them, while the message box tests create none, because they look for a real
// QMessageBox on the screen.
class NoHost : public FullScreenHost {
public:
    void exitFullScreen() override {}
};

// Widgets usually fetch their translated texts while they are constructed, so a test must create
// its windows inside its body, after SetUp. Locals of the body are destroyed before TearDown, so
// no such window lives through the removal of the translators.
class LanguageFixture : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        language = QString::fromLatin1(GetParam());
        const QString qtCatalogue = qtCatalogueFor(language);
        // Qt's own catalogue is optional: a language without one, or a failed load, leaves Qt's
        // built-in texts. The application's catalogue below is required, and its failed assertion
        // skips the test body.
        if (!qtCatalogue.isEmpty() && qtTranslator.load(qtCatalogue))
            QApplication::installTranslator(&qtTranslator);
        ASSERT_TRUE(appTranslator.load(applicationCatalogueFor(language)));
        // Qt asks the translator installed last first, so installing the application's after Qt's
        // gives its texts precedence.
        QApplication::installTranslator(&appTranslator);
    }
    void TearDown() override {
        // Removing a translator that was never installed does no harm, so this also serves a run
        // whose SetUp found no Qt catalogue or stopped early.
        QApplication::removeTranslator(&appTranslator);
        QApplication::removeTranslator(&qtTranslator);
    }
    QString language;
    // installTranslator keeps only a pointer, so the translators are members that last for the
    // whole test, not locals of SetUp.
    QTranslator qtTranslator;
    QTranslator appTranslator;
};

using WindowFits = LanguageFixture;

TEST_P(WindowFits, EveryWindowAndDialogFitsTheSmallScreen) {
    FakeUserPrompts prompts;
    // The full screen view takes file paths rather than an image, so a real page has to be on
    // disk. The second language's run overwrites the same file.
    const QString page = QDir::tempPath() + QStringLiteral("/fit-page.png");
    QImage picture(1240, 1754, QImage::Format_RGB888);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(page));
    VLImage image = nullptr;
    ASSERT_EQ(VLBase_CreateImage(620, 877, VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_TOP, &image), 0);
    // Declared before the table, so it outlives the adjust dialog, which is handed only the raw
    // handle from owned.get().
    vl::ImagePtr owned(image);
    // The entry points into these two arrays, and the upgrade dialog receives the entry's address.
    // All three must therefore stay in scope until the loop below has finished.
    char version[] = "2.1.0";
    char description[] = "Faster scanning";
    VersionEntry entry{version, description, nullptr, nullptr, 0, nullptr};
    NoHost host;

    // The table holds functions, not windows, so nothing is built until the loop calls make.
    // Lambdas with [&] refer to the locals above and must not be used outside this test. A new
    // window needs just one more row here.
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    } windows[] = {
        {"main window", [&] { return std::make_unique<MainWindow>(language); }},
        {"batch scan", [] { return std::make_unique<Dialog_AquireInto>(); }},
        {"input", [] { return std::make_unique<Dialog_Input>(); }},
        {"insert index", [] { return std::make_unique<Dialog_InsertIndex>(); }},
        {"save as", [] { return std::make_unique<Dialog_SaveAs>(true); }},
        {"save question", [] { return std::make_unique<Dialog_SaveMessageBox>(); }},
        {"JPEG settings", [] { return std::make_unique<Dialog_WriteSettings>(0); }},
        {"TIFF settings", [] { return std::make_unique<Dialog_WriteSettings>(6); }},
        {"export",
         [] {
             return std::make_unique<Dialog_Export>(10, std::vector<int>{2, 4});
         }},
        {"export progress",
         [] {
             ExportJob job;
             job.savePath = QDir::tempPath() + QLatin1Char('/');
             job.saveName = QStringLiteral("fit");
             job.suffix = QStringLiteral(".jpg");
             return std::make_unique<Dialog_ExportImageFile>(job);
         }},
        {"sign-in", [] { return std::make_unique<Dialog_Admin>(QStringLiteral("kelpimora")); }},
        {"password change",
         [] { return std::make_unique<Dialog_PasswordChange>(QStringLiteral("kelpimora")); }},
        {"cache folder", [] { return std::make_unique<Dialog_ClrCache>(); }},
        {"logs", [] { return std::make_unique<Dialog_LogManager>(); }},
        {"feedback", [] { return std::make_unique<Dialog_Feedback>(nullptr); }},
        {"upgrade", [&] { return std::make_unique<Dialog_upgrade>(nullptr, &entry); }},
        {"download",
         [] {
             // The download function passed in ignores its arguments and returns 1 at once, so no
             // transfer can take place through it.
             return std::make_unique<Dialog_updateProgress>(
                 [](const char*, const char*, VLHttpDownloadFunc, void*) { return 1; }, QString(), QString());
         }},
        {"image information",
         [] {
             return std::make_unique<Dialog_ImageInfo>(
                 QStringList{"Name", "Size"}, QStringList{"page.png", "1 MB"}, QStringList{"Width", "Height"},
                 QStringList{"1240", "1754"});
         }},
        {"move to", [] { return std::make_unique<Dialog_MoveTo>(7, 2); }},
        {"open page", [] { return std::make_unique<Dialog_OpenImageIndex>(7, 2); }},
        {"full screen", [&] { return std::make_unique<Dialog_FullScreen>(&host, QStringList{page}, 0, 0); }},
        {"annotation editor",
         [&] {
             // The picture is set before the editor is measured, so its size is checked with a
             // page loaded rather than empty.
             auto editor = std::make_unique<Dialog_ImageEditor>();
             editor->setImage(picture);
             return editor;
         }},
        {"adjust", [&] { return std::make_unique<Dialog_ImgProc_Adjust>(owned.get()); }},
        {"auto crop", [] { return std::make_unique<Dialog_ImgProc_AutoCrop>(); }},
        {"multiple rotation", [] { return std::make_unique<Dialog_MultiRotate>(); }},
        {"rotation progress",
         [] {
             // With an empty file list and a function that returns a default result, the dialog
             // can be built without any picture being rotated.
             return std::make_unique<Dialog_MultiRotateImageFile>(
                 QStringList{}, 0, [](const QString&, int) { return RotateFileResult{}; });
         }},
        {"recognition wait", [] { return std::make_unique<Dialog_WaitingOcr>(); }},
        {"source list",
         [] {
             return std::make_unique<SourceListDialog>(QStringList{"Vorla DS-700 simulated", "Vorla DS-600"},
                                                       QString());
         }},
    };
    for (const auto& window : windows) {
        // The pointer ends with each pass, so a window is destroyed before the next one is built
        // and cannot influence its size.
        std::unique_ptr<QWidget> shown = window.make();
        screenfit::expectFitsScreen(shown.get(),
                                    QString::fromLatin1(window.name) + QLatin1Char(' ') + language);
    }
}

TEST_P(WindowFits, LongTextsNeverWidenTheWindowsTheyAreShownIn) {
    FakeUserPrompts prompts;
    // This folder is 32 + 30 + 53 = 115 characters long. The status below holds it twice after 16
    // characters of text, which makes 246 characters.
    const QString folder = QStringLiteral("/home/user/Documents/VorlaScan2/") +
                           QString(30, QLatin1Char('x')) +
                           QStringLiteral("/Batch scans of the accounting department/2026-12-13/");
    MainWindow window(language);
    window.show();
    // The width is read only after pending events have run, so that it is the settled one and not
    // a value from before the first layout.
    QApplication::processEvents();
    const int width = window.width();
    window.statusWidget()->setStatus(QStringLiteral("Could not write ") + folder + folder, true);
    // A label that wants more room posts a layout request instead of resizing the window at once.
    // Without this call the width would be compared before the request could act, and the check
    // would prove nothing.
    QApplication::processEvents();
    EXPECT_EQ(window.width(), width);
    screenfit::expectFitsScreen(&window, QStringLiteral("main window with a long status ") + language);

    Dialog_AquireInto batch;
    batch.findChild<QLineEdit*>(QStringLiteral("lineEdit_fileName"))->setText(QString(60, QLatin1Char('W')));
    screenfit::expectFitsScreen(&batch, QStringLiteral("batch scan with a long prefix ") + language);
}

// On a 1280 x 800 screen the window opens wide enough to read the start-up status text, how to select
// a device, whole, also once the fields beside it show a large page's values; a text wider than the
// window is still shortened.
TEST_P(WindowFits, TheMainWindowOpensWithItsStatusTextWhole) {
    FakeUserPrompts prompts;
    // No source listed: the window opens with its first status text.
    const QString noSources = QDir::tempPath() + "/no-sources";
    // mkpath also succeeds when the folder already exists, as it does in the second language's
    // run.
    ASSERT_TRUE(QDir().mkpath(noSources));
    // The variable belongs to the whole process, so it is set just around the constructor and
    // removed right after it; later tests in the same program then do not inherit the empty
    // folder.
    qputenv("VL_TWAIN_DS_PATH", noSources.toLocal8Bit());
    MainWindow window(language);
    qunsetenv("VL_TWAIN_DS_PATH");
    const QRect screen(0, 0, screenfit::kScreenWidth, screenfit::kScreenHeight);
    // The screen is passed in as a rectangle, so the outcome does not depend on the display the
    // test runs on. It comes before show, because the opening size is what is being tested.
    window.fitScreen(screen, screen);
    screenfit::expectFitsScreen(&window, QStringLiteral("main window ") + language);
    window.show();
    // Whether a text is shortened depends on the label's final width, which exists only once the
    // window is shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    auto* status = window.statusWidget()->findChild<ElidedLabel*>(QStringLiteral("lbl_devSts"));
    ASSERT_TRUE(status);
    // The expected text goes through MainWindow::tr as well, so the one comparison holds in both
    // languages.
    EXPECT_EQ(status->text(), MainWindow::tr("Please go to 'Menu Bar ->Scan' to select a device"));
    EXPECT_FALSE(status->isElided()) << status->shownText().toStdString();
    window.statusWidget()->setPage(120, 99);
    window.statusWidget()->setImageSize(4960, 7016, 24);
    // Positions count from 0, so 4959 and 7015 are the last pixel of the 4960 x 7016 image set
    // above, the longest coordinates it can produce.
    window.statusWidget()->setMousePos(4959, 7015);
    window.statusWidget()->setZoom(0.29);
    QApplication::processEvents();
    EXPECT_FALSE(status->isElided()) << "with values: " << status->shownText().toStdString();

    // 400 letters would fit into 1280 pixels only if each took at most 3.2, far less than a W
    // needs, so this text has to be shortened.
    window.statusWidget()->setStatus(QString(400, QLatin1Char('W')), true);
    QApplication::processEvents();
    EXPECT_TRUE(status->isElided());
    // width() leaves out the window frame, so the frame's width is added before comparing with the
    // screen.
    EXPECT_LE(window.width() + screenfit::kFrameWidth, screenfit::kScreenWidth);
}

// The annotation editor's tool row wraps where its texts' widths say, which differs by language; its
// OK and Cancel end the last line, at the right edge, in every language and at every width.
TEST_P(WindowFits, TheEditorsOkAndCancelEndTheLastLineOfTools) {
    FakeUserPrompts prompts;
    QImage picture(620, 877, QImage::Format_RGB888);
    picture.fill(Qt::white);
    Dialog_ImageEditor editor;
    editor.setImage(picture);
    auto* ok = editor.findChild<QPushButton*>(QStringLiteral("btn_ok"));
    auto* cancel = editor.findChild<QPushButton*>(QStringLiteral("btn_cancel"));
    auto* tools = editor.findChild<QLayout*>(QStringLiteral("horizontalLayout"));
    ASSERT_TRUE(ok && cancel && tools);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // The steps go from wide to narrow so that the row has to wrap again at different places; the
    // trace names the width at which a check failed.
    for (const int width : {1258, 1100, 1000, 900, 800, 700}) {
        SCOPED_TRACE(width);
        editor.resize(width, 700);
        QApplication::processEvents();
        const QRect row = tools->contentsRect();
        EXPECT_EQ(cancel->geometry().right(), row.right());
        EXPECT_EQ(ok->geometry().top(), cancel->geometry().top());
        EXPECT_LT(ok->geometry().right(), cancel->geometry().left());
        // QRect::right() is the last pixel inside the rectangle, so an exact gap gives spacing +
        // 1. With a spacing of 6, an OK button covering 100 to 179 puts Cancel at 186, and 186 -
        // 179 = 7. The two checks accept 6 or 7, one pixel of tolerance.
        EXPECT_GE(cancel->geometry().left() - ok->geometry().right(), tools->spacing());
        EXPECT_LE(cancel->geometry().left() - ok->geometry().right(), tools->spacing() + 1);
        for (const QPushButton* button : editor.findChildren<QPushButton*>()) {
            // Hidden buttons are skipped because a layout does not place them, so their geometry
            // says nothing about the row.
            if (button->isVisible() && button != ok && button != cancel) {
                EXPECT_LE(button->geometry().top(), ok->geometry().top())
                    << button->objectName().toStdString();
            }
        }
    }
}

// Each value becomes the fixture's language and selects its catalogues, so a language added here
// needs an application catalogue or SetUp fails.
INSTANTIATE_TEST_SUITE_P(Languages, WindowFits, ::testing::Values("english", "chinese"));

// A window manager reads the window's hints: without CustomizeWindowHint it adds minimise and
// maximise buttons of its own to a dialog that offers only a close button.
TEST(CloseOnlyDialogs, AskTheWindowManagerForTheCloseButtonAlone) {
    VLImage image = nullptr;
    ASSERT_EQ(VLBase_CreateImage(40, 30, VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_TOP, &image), 0);
    vl::ImagePtr owned(image);
    char version[] = "2.1.0";
    VersionEntry entry{version, version, nullptr, nullptr, 0, nullptr};
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    } dialogs[] = {
        {"adjust", [&] { return std::make_unique<Dialog_ImgProc_Adjust>(owned.get()); }},
        {"auto crop", [] { return std::make_unique<Dialog_ImgProc_AutoCrop>(); }},
        {"multiple rotation", [] { return std::make_unique<Dialog_MultiRotate>(); }},
        {"image information",
         [] {
             return std::make_unique<Dialog_ImageInfo>(QStringList{}, QStringList{}, QStringList{},
                                                       QStringList{});
         }},
        {"open page", [] { return std::make_unique<Dialog_OpenImageIndex>(7, 2); }},
        {"upgrade", [&] { return std::make_unique<Dialog_upgrade>(nullptr, &entry); }},
        {"batch scan", [] { return std::make_unique<Dialog_AquireInto>(); }},
    };
    for (const auto& dialog : dialogs) {
        // The dialog is a temporary that is destroyed at the end of this statement; the flags are
        // copied out as a value and stay valid for the checks.
        const Qt::WindowFlags flags = dialog.make()->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << dialog.name;
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << dialog.name;
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint)) << dialog.name;
        // The mask is non-zero if either button is requested, so one of them is enough to fail.
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) << dialog.name;
    }
}

// Runs the box the prompt seam shows and hands it to inspect before it is closed.
void inspectBox(const std::function<void()>& show, const std::function<void(QMessageBox*)>& inspect) {
    // show() blocks inside the modal box's own event loop, so the test can reach the box only from
    // a timer that fires in that loop. The timer must therefore be started before show() is
    // called.
    QTimer poll;
    bool seen = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The cast gives null while no modal window is up or when it is not a message box, and the
        // next tick tries again. The seen flag keeps inspect from running twice.
        if (!box || seen) return;
        seen = true;
        inspect(box);
        // Closing the box ends its event loop; without this, show() would not return.
        box->done(0);
    });
    poll.start(10);
    show();
    EXPECT_TRUE(seen);
}

TEST(PromptBoxes, AShortBoxIsWideEnoughForItsWholeTitle) {
    QWidget parent;
    // The second title is longer than the text "Open failed", so a box sized by its text alone
    // would cut it off.
    for (const char* title : {"Prompt", "Open failed: the scanner did not answer"}) {
        inspectBox([&] { userPrompts().inform(&parent, QMessageBox::Information, title, "Open failed"); },
                   [&](QMessageBox* box) {
                       // The title is measured in bold, the wider case, since a window manager may
                       // draw it so.
                       QFont bold = box->font();
                       bold.setBold(true);
                       // Beside the title a window manager puts the icon and three buttons.
                       EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(title) + 100) << title;
                   });
    }
}

TEST(PromptBoxes, ABoxWithoutIconShowsTheProgramsIconAsAnAboutBoxDoes) {
    QWidget parent;
    QPixmap logo(32, 32);
    logo.fill(Qt::darkBlue);
    parent.setWindowIcon(QIcon(logo));
    inspectBox(
        [&] { userPrompts().inform(&parent, QMessageBox::NoIcon, "about VorlaScan", "<p>Vendor: x</p>"); },
        [](QMessageBox* box) {
            // A failed ASSERT leaves only this lambda, so inspectBox still closes the box.
            ASSERT_FALSE(box->iconPixmap().isNull());
            // The logo is one plain colour, so its middle pixel keeps that colour even if the icon
            // is scaled.
            EXPECT_EQ(box->iconPixmap().toImage().pixelColor(16, 16), QColor(Qt::darkBlue));
        });
    // The parent still carries the blue icon, so only the Information argument differs from the
    // case above.
    inspectBox([&] { userPrompts().inform(&parent, QMessageBox::Information, "Prompt", "Open failed"); },
               [](QMessageBox* box) {
                   EXPECT_NE(box->iconPixmap().toImage().pixelColor(16, 16), QColor(Qt::darkBlue))
                       << "a standard icon stays";
               });
}

} // namespace
