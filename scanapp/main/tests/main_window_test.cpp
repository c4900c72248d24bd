// The main window offscreen without a scanner: its form, tool bar, context menu, toggles, page list
// commands and closing.
#include "immutable_file.h"
#include "Dialog_WaitingOcr.h"
#include "MainWindow.h"
#include "core/BatchJournal.h"
#include "core/BatchRecovery.h"
#include "VLLineEdit.h"
#include "Widget_StatusBar.h"
#include "ui_MainWindow.h"

#include "dialogs/Dialog_SaveMessageBox.h"
#include "shared/CachePath.h"
#include "shared/ConfigAccess.h"
#include "shared/SchemeList.h"
#include "shared/SchemeSelection.h"
#include "views/editing/Dialog_MultiRotate.h"
#include <FakeUserPrompts.h>
#include <VLBase.h>
#include <VLImgFmt.h>
#include <vl_image_ptr.h>
#include "views/ThumbLayout.h"
#include "views/VLImgThumb.h"
#include "views/Widget_Imgproc_SideBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDate>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QElapsedTimer>
#include <QPushButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QTranslator>

#include <gtest/gtest.h>
#include <private_logger.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bytes of a file, empty when it cannot be read.
QByteArray bytesOf(const QString& path) {
    // An unreadable file and an empty one give the same empty result. The tests that compare a
    // file before and after an action read it first while it is known to hold bytes, so a file
    // that has gone since then shows up as a difference.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Today's log of the program, as far as it is written.
QByteArray todaysLogBytes() {
    // The buffer is filled with zeros, so the folder name ends in a null however short it is. The
    // day's file name is appended straight after it, which needs a folder that ends with its
    // separator. A failed call gives an empty array, just like a log that does not exist yet.
    std::vector<char> folder(4096, '\0');
    if (VLBase_GetLogFilePath(folder.data(), unsigned(folder.size())) != VL_OK) return {};
    return bytesOf(QString::fromUtf8(folder.data()) + QDate::currentDate().toString("yyyyMMdd") + ".log");
}

// In private folders, with the base library's log there.
struct WindowFixture : PrivateLoggerTest {
    // Declared before the window on purpose. Members are destroyed in reverse order, so the fake
    // prompts are still alive while the window's destructor runs, and they exist before SetUp
    // builds the window.
    FakeUserPrompts prompts;
    std::unique_ptr<MainWindow> window;
    QString folder = QDir::tempPath() + "/pages";

    void SetUp() override {
        // The base class's set-up has to run before the window is built, because the window reads
        // its configuration while it is constructed and must find the private one. The page folder
        // is made here too, since saving an image does not create missing folders.
        PrivateLoggerTest::SetUp();
        QDir().mkpath(folder);
        window = std::make_unique<MainWindow>("english");
    }
    // Writes a page 60 wide and 80 high; the file suffix picks the image format. Later checks rest
    // on that size: a quarter turn shows as 80 by 60. The name may contain a subfolder, but it
    // must already exist. The path comes back whether or not the image could be saved.
    QString writePage(const QString& name, QColor colour = Qt::gray) {
        QImage image(60, 80, QImage::Format_RGB888);
        image.fill(colour);
        const QString path = folder + "/" + name;
        image.save(path);
        return path;
    }
    // An unsaved scan in the cache folder and a file of the user's, both opened in the list (the
    // user's first), with their bytes as planted.
    struct ListedPages {
        QString scan, own;
        QByteArray scanBytes, ownBytes;
    };
    // The window counts a page as an unsaved scan because of where it lies, so the copy goes into
    // the cache folder. QFile::copy does not overwrite, so a second call in the same test would
    // fail its check. Both files are read before they are opened in the window, and the list then
    // holds the user's file at index 0 and the scan at index 1.
    ListedPages openScanAndOwnPage() {
        QDir().mkpath(getCachePath());
        ListedPages pages;
        pages.scan = getCachePath() + "0123456789abcdef0123456789abcdef.png";
        EXPECT_TRUE(QFile::copy(writePage("scanned.png"), pages.scan));
        pages.own = writePage("own.png", Qt::darkGreen);
        pages.scanBytes = bytesOf(pages.scan);
        pages.ownBytes = bytesOf(pages.own);
        prompts.openAnswers = QStringList{pages.own, pages.scan};
        window->form()->act_open->trigger();
        return pages;
    }
    // A TIFF of three grey pages in the fixture's folder.
    QString writeThreePageTiff() {
        // Each page is destroyed as soon as it has been passed to the writer, and a writer that
        // did not open ends the loop before its first round. The writer is closed before the path
        // is returned, because the callers open the file in the window straight away.
        const QString path = folder + "/three.tif";
        VLImgFmtWriter writer = nullptr;
        EXPECT_EQ(VLImgFmt_OpenImageWriter(path.toUtf8().constData(), 4, &writer), 0);
        for (int i = 0; i < 3 && writer; ++i) {
            VLImage page = nullptr;
            EXPECT_EQ(VLBase_CreateImage(40, 50, 2, 1, &page), 0);
            EXPECT_EQ(VLImgFmt_SaveImageToWriter(writer, page, nullptr), 0);
            VLBase_DestroyImage(page);
        }
        if (writer) {
            EXPECT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
        }
        return path;
    }
};

TEST_F(WindowFixture, ToolBarHoldsItsItemsInOrderWithThePageBoxAtEighteen) {
    // Items 4 and 18 are widgets placed in the bar. The actions that stand for them are made by
    // the tool bar, so they are compared through widgetForAction and not with an action of the
    // form. Inserting a command ahead of the page box moves it from 18 and breaks this test.
    const QList<QAction*> items = window->form()->toolBar->actions();
    ASSERT_EQ(items.size(), 23);
    Ui::MainWindow* u = window->form();
    EXPECT_EQ(items[0], u->act_scannerSettings);
    EXPECT_EQ(items[1], u->act_acquire);
    EXPECT_EQ(items[2], window->scanIntoAction());
    EXPECT_TRUE(items[3]->isSeparator());
    EXPECT_EQ(window->form()->toolBar->widgetForAction(items[4]), window->schemeBox());
    EXPECT_EQ(items[5], u->act_fitWindowWidth);
    EXPECT_EQ(items[17], u->act_previousPage);
    EXPECT_EQ(window->form()->toolBar->widgetForAction(items[18]), window->pageBox());
    EXPECT_EQ(items[19], u->act_nextPage);
    EXPECT_EQ(items.last(), u->act_help);
}

TEST_F(WindowFixture, ConstructionHidesAndDisablesWhatItShould) {
    Ui::MainWindow* u = window->form();
    EXPECT_FALSE(u->act_passwordChange->isEnabled());
    EXPECT_FALSE(u->act_clearRoller->isVisible());
    EXPECT_FALSE(u->act_consume->isVisible());
    EXPECT_FALSE(u->act_acquire->isEnabled()) << "no device";
    EXPECT_TRUE(u->act_selectDevice->isEnabled());
    // Without a registered driver a listed source refuses to open, and the status says what is missing.
    const QString status = window->statusWidget()->statusText();
    // Two texts are accepted because the result depends on the machine: with no source listed the
    // window asks for a device, and with one listed but no driver path set it reports the failed
    // load. Only the start of the second text is compared, as its end names the place that was
    // searched.
    EXPECT_TRUE(
        status == "Please go to 'Menu Bar ->Scan' to select a device" ||
        status.startsWith("Load scanner driver failed: Software\\VORLAScan\\DriverPath64 is not set in "))
        << status.toStdString();
    EXPECT_EQ(window->adminPassword(), "kelpimora");
    // The one entry is the default scheme, which the box holds even when nothing is stored.
    EXPECT_EQ(window->schemeBox()->count(), 1) << "no stored schemes";
}

TEST_F(WindowFixture, HelpWithoutTheManualSaysItIsMissing) {
    // The test program's folder holds no manual.
    window->form()->act_help->trigger();
    EXPECT_TRUE(prompts.openedUrls.empty());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, "Error");
    EXPECT_EQ(prompts.shown[0].text, "Document missing! It would be deleted or renamed.");
}

// A manual that no program of the desktop opens: the user is told, with the manual's file named.
TEST_F(WindowFixture, HelpWithNoProgramForTheManualSaysSoAndNamesIt) {
    const QString manual = QDir::tempPath() + "/VorlaScan_App_Help_manual.pdf";
    QFile planted(manual);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("%PDF-1.4 the manual");
    planted.close();
    // The fake still records the address when it is told to fail. That is how the test can check
    // both that the manual was handed to the desktop and that the refusal led to a message.
    prompts.openUrlResult = false;
    MainWindow::openManual(window.get(), manual);
    ASSERT_EQ(prompts.openedUrls.size(), 1u);
    EXPECT_EQ(prompts.openedUrls[0], QUrl::fromLocalFile(manual));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, "Error");
    EXPECT_TRUE(prompts.shown[0].text.contains(manual)) << prompts.shown[0].text.toStdString();

    prompts.shown.clear();
    prompts.openUrlResult = true;
    MainWindow::openManual(window.get(), manual);
    EXPECT_TRUE(prompts.shown.empty());
    // The list of opened addresses was not cleared between the two calls, so it counts both: one
    // refused and one accepted.
    EXPECT_EQ(prompts.openedUrls.size(), 2u);
}

TEST(HelpManual, TheBuildWritesAOnePagePdfBesideTheProgram) {
    VLImgFmtPdfReader reader = nullptr;
    // Opening is asserted, because nothing below works without a reader. Loading the page is
    // merely expected, so that the reader is still closed when the load fails.
    ASSERT_EQ(VLImgFmt_OpenPdfReader(VL_PROGRAM_DIR "/VorlaScan_App_Help_manual.pdf", &reader), 0);
    VLImage page = nullptr;
    EXPECT_EQ(VLImgFmt_LoadImageFromPdfReader(reader, 0, 0.5f, 0.5f, 0, 1, &page), 0);
    VLBase_DestroyImage(page);
    VLImgFmt_ClosePdfReader(reader);
}

// The scheme box reads the configuration file in the test's private folders.
class SchemeBox : public PrivateFoldersTest {};

TEST_F(SchemeBox, ListsTheStoredSchemesOnlyWhenNoNameIsEmpty) {
    // The third row is the point of the test: "letters,,invoices" splits into three names with an
    // empty one in the middle, and then the whole stored list is dropped, leaving one entry
    // instead of three. The fourth row names a current scheme that is not stored, which falls back
    // to the default while "letters" stays listed.
    struct Case {
        const char* stored;
        const char* current;
        QStringList expected;
        const char* selected;
    } cases[] = {
        {"", "aquire", {"default scheme"}, "default scheme"},
        {"letters,invoices", "invoices", {"default scheme", "letters", "invoices"}, "invoices"},
        {"letters,,invoices", "invoices", {"default scheme"}, "default scheme"},
        {"letters", "gone", {"default scheme", "letters"}, "default scheme"},
    };
    FakeUserPrompts prompts;
    for (const Case& c : cases) {
        // Both values are stored before the window is built, since the constructor fills the box.
        // A new window is therefore made for each row.
        setCfgString("aquire", "cfgNameList", c.stored);
        setCfgString("aquire", "currentKeyName", c.current);
        MainWindow window("english");
        QStringList shown;
        for (int i = 0; i < window.schemeBox()->count(); ++i)
            shown << window.schemeBox()->itemText(i);
        EXPECT_EQ(shown, c.expected) << c.stored;
        EXPECT_EQ(window.schemeBox()->currentText(), c.selected) << c.stored;
    }
}

TEST_F(WindowFixture, ContextMenuOrder) {
    const QList<QAction*> items = window->thumbMenu()->actions();
    ASSERT_EQ(items.size(), 9);
    Ui::MainWindow* u = window->form();
    EXPECT_EQ(items[0], u->act_deleteFile);
    EXPECT_EQ(items[3], u->act_Export);
    EXPECT_TRUE(items[4]->isSeparator());
    EXPECT_EQ(items[5], window->moveToAction());
    ASSERT_NE(items[6]->menu(), nullptr);
    // The seventh entry opens a submenu, and its two commands are compared as a whole list, so an
    // added, missing or swapped command fails here.
    EXPECT_EQ(items[6]->menu()->actions(), (QList<QAction*>{u->act_insert, u->act_insertFromScanner}));
    EXPECT_EQ(items[8], window->gridAction());
    EXPECT_FALSE(window->gridAction()->isChecked());
}

// The page list's menu and the window's end write their debug lines to the program's log; Qt's
// message output, which reaches the user's terminal, gets none of them.
TEST_F(WindowFixture, TheMenuAndTheWindowsEndWriteTheirDebugLinesToTheLogOnly) {
    prompts.openAnswers = QStringList{writePage("one.png")};
    window->form()->act_open->trigger();
    ASSERT_EQ(window->pages().count(), 1);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    VLImgThumb* list = window->pageList();
    // A synthetic right click brings no pointer movement with it, so the enter event that a real
    // pointer would cause is sent by hand first.
    QEvent enter(QEvent::Enter); // the pointer comes over the list
    QApplication::sendEvent(list, &enter);
    // A point on the page's thumbnail.
    QPoint onItem(-1, -1);
    // The list is probed on a grid of 4 pixels until a point hits item 0 in part 0. Both loops
    // stop at the first hit, because the x of the point is then no longer negative; if nothing is
    // hit it stays at -1 and the assertion below ends the test.
    for (int y = 0; y < list->height() && onItem.x() < 0; y += 4)
        for (int x = 0; x < list->width() && onItem.x() < 0; x += 4) {
            int part = -1;
            if (list->hitTest(QPoint(x, y), &part) == 0 && part == 0) onItem = QPoint(x, y);
        }
    ASSERT_GE(onItem.x(), 0);
    QStringList terminal;
    // Qt takes a plain function pointer as message handler, and a lambda converts to one only if
    // it captures nothing. The static pointer gives the handler a way to the local list without a
    // capture.
    static QStringList* recorded = nullptr;
    recorded = &terminal;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (recorded && (type == QtDebugMsg || type == QtInfoMsg)) recorded->append(message);
        });
    // Read just before the right click, so that what is added later can be cut off as the part
    // behind these bytes. Lines written while the window was built and the page opened are left
    // out of the comparison in this way.
    const QByteArray before = todaysLogBytes();

    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, onItem, list->mapToGlobal(onItem));
    QApplication::sendEvent(list, &rightClick);
    window->thumbMenu()->hide();
    // Destroying the window here, while the handler is still installed, makes the destructors'
    // lines part of what is checked, both in the log and on the terminal.
    window.reset();

    // The former handler goes back before the first assertion that could leave the test, and the
    // static pointer is cleared because the list it points to ends with this test.
    qInstallMessageHandler(previous);
    recorded = nullptr;
    const QByteArray after = todaysLogBytes();
    // The log may only have grown. If the old bytes were not its beginning, cutting off their
    // length would give a meaningless remainder.
    ASSERT_TRUE(after.startsWith(before));
    const QByteArray added = after.mid(before.size());
    for (const char* line :
         {"thumbnail menu index=0", "show menu", "~VLImgView", "~VLImgThumb", "~Widget_StatusBar"})
        EXPECT_TRUE(added.contains(QByteArray("[DEB] ") + line + "\r\n")) << line << "\n"
                                                                          << added.toStdString();
    EXPECT_TRUE(terminal.isEmpty()) << terminal.join('\n').toStdString();
}

TEST_F(WindowFixture, TogglesReportInTheStatusBar) {
    struct Case {
        QAction* action;
        bool checked;
        const char* text;
    } cases[] = {
        {window->form()->act_toolBar, false, "toolBar hidden"},
        {window->form()->act_toolBar, true, "toolBar displayed"},
        {window->form()->act_statusBar, false, "statusBar hidden"},
        {window->form()->act_thumbnailBar, false, "thumbnailBar hidden"},
        {window->form()->act_colorInfo, true, "colorInfo enabled"},
        {window->form()->act_colorInfo, false, "colorInfo disenabled"},
    };
    for (const Case& c : cases) {
        // The action is first put in the opposite state, so that the trigger flips it to the
        // wanted one whatever it was before. Setting the state emits toggled but not triggered;
        // the text that is compared is the one left after the real trigger.
        c.action->setChecked(!c.checked);
        c.action->trigger();
        EXPECT_EQ(window->statusWidget()->statusText(), c.text);
    }
}

TEST_F(WindowFixture, AutoSaveSwitchIsStored) {
    window->form()->act_autoSave->trigger();
    // The fallback passed in is the opposite of the expected value, here and in the second check.
    // A switch that was not stored at all would return the fallback and fail, where an equal
    // fallback would hide it.
    EXPECT_TRUE(getCfgBool("save", "autoSave", false));
    EXPECT_EQ(window->statusWidget()->statusText(), "enabling automatic saving");
    window->form()->act_autoSave->trigger();
    EXPECT_FALSE(getCfgBool("save", "autoSave", true));
    EXPECT_EQ(window->statusWidget()->statusText(), "cancel auto save");
}

TEST_F(WindowFixture, ASettingsWriteThatFailsIsToldOnceInTheStatusBar) {
    // A read-only config.ini: the switch still works for this run, the file stays as it was.
    const QString config = QString::fromStdString(configFilePath());
    // The file holds the value the switch starts from, so a write that got through would change
    // autoSave=0 and be seen in the comparison at the end.
    const QByteArray before("[save]\r\nautoSave=0\r\n");
    QDir().mkpath(QFileInfo(config).path());
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    window->form()->act_autoSave->trigger();
    // Events are processed before the status is read, so that a report of the failed write that
    // arrives through the event loop has replaced the switch's own text by then.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->statusWidget()->statusText(),
              "Settings could not be saved: Insufficient access rights");
    // The second trigger switches back and its write fails again. This time the switch's own text
    // has to remain in the status bar, which shows that the failure was not reported a second
    // time.
    window->form()->act_autoSave->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->statusWidget()->statusText(), "cancel auto save") << "told once";
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(WindowFixture, OpenListsTheChosenFilesAndStepsThroughThem) {
    prompts.openAnswers = QStringList{writePage("a.png"), writePage("b.png"), writePage("c.png")};
    window->form()->act_open->trigger();
    // Three files are opened in one go, so the last one has index 2 and there is no next file to
    // go to.
    ASSERT_EQ(window->currentIndex(), 2) << "the last file opened is shown";
    EXPECT_EQ(window->currentPageCount(), 1);
    EXPECT_FALSE(window->form()->act_next->isEnabled());
    window->form()->act_first->trigger();
    EXPECT_EQ(window->currentIndex(), 0);
    EXPECT_FALSE(window->form()->act_previous->isEnabled());
    window->form()->act_next->trigger();
    EXPECT_EQ(window->currentIndex(), 1);
    // The index counts from 0 and the status bar from 1: index 1 of three files reads "2/3".
    EXPECT_EQ(window->statusWidget()->pageText(), "2/3");
    window->form()->act_last->trigger();
    EXPECT_EQ(window->currentIndex(), 2);
}

TEST_F(WindowFixture, MultiPageFileShowsThePageBoxAndStepsPages) {
    const QString path = writeThreePageTiff();

    prompts.openAnswers = QStringList{path};
    window->form()->act_open->trigger();
    ASSERT_EQ(window->currentPageCount(), 3);
    EXPECT_TRUE(window->form()->menu_multiPages->isEnabled());
    EXPECT_EQ(window->pageBox()->text(), "1/3");

    // Pages are typed counting from 1 and kept counting from 0, so "3" leads to page 2. The inputs
    // "0", "4" and "x" are outside 1 to 3 or no number; they leave page 2 shown and the box goes
    // back to "3/3". The final "2" moves to page 1, so the later jump to the last page is a real
    // move.
    struct Step {
        const char* typed;
        int expectedPage;
    } steps[] = {{"3", 2}, {"0", 2}, {"4", 2}, {"x", 2}, {"2", 1}};
    for (const Step& step : steps) {
        window->pageBox()->setText(step.typed);
        // Setting the text from code does not emit editingFinished, so the signal is emitted by
        // hand to stand for Enter or the loss of focus.
        emit window->pageBox()->editingFinished();
        EXPECT_EQ(window->currentPage(), step.expectedPage) << step.typed;
        EXPECT_EQ(window->pageBox()->text(), QString("%1/3").arg(step.expectedPage + 1));
    }
    window->form()->act_lastPage->trigger();
    EXPECT_EQ(window->currentPage(), 2);
    EXPECT_FALSE(window->form()->act_nextPage->isEnabled());
    window->form()->act_firstPage->trigger();
    EXPECT_EQ(window->currentPage(), 0);
    EXPECT_FALSE(window->form()->act_save->isEnabled()) << "multi-page files are never saved from the viewer";
}

// The window opens wide enough for its whole tool bar, also once a multi-page file shows the page
// box: no command slides behind the tool bar's extension button, and the window stays within the
// screen with a window manager's frame (10 pixels) and title bar (40).
TEST_F(WindowFixture, OpensWithItsWholeToolBarShownWhenTheScreenHasRoom) {
    const QString path = writeThreePageTiff();
    // The three-page file makes the page box visible, which is the widest state of the bar this
    // test is about.
    prompts.openAnswers = QStringList{path};
    window->form()->act_open->trigger();
    ASSERT_EQ(window->currentPageCount(), 3);
    QToolBar* bar = window->form()->toolBar;
    // The opening height is compared exactly: 600 on the screens 800 and 768 high, 720 on the one
    // 1080 high. The width is bounded by the screen and by the need to show the whole bar, not by
    // a fixed number.
    const struct {
        QSize screen;
        QSize opening;
    } screens[] = {{{1280, 800}, {0, 600}}, {{1366, 768}, {0, 600}}, {{1920, 1080}, {0, 720}}};
    for (const auto& s : screens) {
        const QRect screen(QPoint(0, 0), s.screen);
        const QString on = QStringLiteral("on %1 x %2").arg(s.screen.width()).arg(s.screen.height());
        window->fitScreen(screen, screen);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->pageBox()->isVisible()) << on.toStdString();
        EXPECT_LE(window->width() + 10, s.screen.width()) << on.toStdString();
        EXPECT_LE(window->height() + 40, s.screen.height()) << on.toStdString();
        EXPECT_EQ(window->height(), s.opening.height()) << on.toStdString();
        // This is the object name Qt itself gives to the button that appears when a tool bar is
        // too narrow for its items. It is looked up by name because QToolBar offers no accessor
        // for it.
        auto* extension = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
        ASSERT_TRUE(extension);
        EXPECT_FALSE(extension->isVisible()) << on.toStdString();
        for (QAction* action : bar->actions()) {
            // Separators are no commands, and hidden actions take no room, so neither has to fit.
            if (action->isSeparator() || !action->isVisible()) continue;
            QWidget* shown = bar->widgetForAction(action);
            ASSERT_TRUE(shown) << action->text().toStdString();
            // A widget's geometry is given in its parent's coordinates, here those of the bar, so
            // it can be compared directly with the bar's own rectangle. This also catches an item
            // that is cut off at the edge.
            EXPECT_TRUE(shown->isVisible() && bar->rect().contains(shown->geometry()))
                << action->text().toStdString() << " " << on.toStdString();
        }
        // Hidden again so that the next screen size goes through a fresh show and layout, as at a
        // real opening.
        window->hide();
    }
}

// Gaining the focus from a click or from the keyboard, the page box offers its number to be typed over.
TEST_F(WindowFixture, TypingIntoThePageBoxReplacesTheNumberHoweverItGotTheFocus) {
    const QString path = writeThreePageTiff();
    prompts.openAnswers = QStringList{path};
    window->form()->act_open->trigger();
    window->show();
    // Keyboard focus goes only to a widget in the active window, so the window is activated and
    // the test waits for it; otherwise the focus checks below could fail for a reason that has
    // nothing to do with the box.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    VLLineEdit* box = window->pageBox();
    // The rows build on each other: from page 0 they go to 2, 1, 0 and 2, so each one really
    // changes the page. If the old text were not selected, typing "3" behind "1/3" would give
    // "1/33" and not page 2.
    const struct {
        const char* how;
        std::function<void()> focus;
        const char* typed;
        int expectedPage;
    } cases[] = {
        {"click at the end",
         [&] { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2)); },
         "3", 2},
        {"click at the start",
         [&] { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2)); }, "2", 1},
        {"tab", [&] { box->setFocus(Qt::TabFocusReason); }, "1", 0},
        {"click again", [&] { QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center()); }, "3", 2},
    };
    for (const auto& c : cases) {
        // The focus is taken away first because gaining it is what selects the text. In a box that
        // already had it, the click would test the wrong case.
        box->clearFocus();
        ASSERT_FALSE(box->hasFocus()) << c.how;
        c.focus();
        ASSERT_TRUE(box->hasFocus()) << c.how;
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(window->currentPage(), c.expectedPage) << c.how;
        EXPECT_EQ(box->text(), QString("%1/3").arg(c.expectedPage + 1)) << c.how;
    }

    // A second click into the focused box places the cursor as usual.
    box->clearFocus();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
    ASSERT_TRUE(box->hasSelectedText());
    // The box keeps the focus here, so nothing selects the text again, and the click drops the
    // selection the first one made. This keeps the user able to put the cursor at a chosen digit.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
    EXPECT_FALSE(box->hasSelectedText());
}

// Installs one of the application's catalogues for the test's duration.
struct Catalogue {
    explicit Catalogue(const char* name) {
        // A catalogue that does not load is not installed, and the tests assert the flag before
        // going on. The destructor removes the translator in either case, which Qt accepts for one
        // that was not installed, and it does so before the member itself is destroyed.
        loaded = translator.load(QString::fromLatin1(name));
        if (loaded) QCoreApplication::installTranslator(&translator);
    }
    ~Catalogue() { QCoreApplication::removeTranslator(&translator); }
    QTranslator translator;
    bool loaded = false;
};

// Choosing the default scheme in the tool bar's box makes it the scheme of the next batch scan, in
// each language (the box and the scheme storage name it alike).
TEST_F(SchemeBox, ChoosingTheDefaultSchemeMakesItCurrentInEachLanguage) {
    FakeUserPrompts prompts;
    for (const char* name : {":translation/Scanner_zh_CN.qm", ":translation/Scanner_zh_EN.qm"}) {
        Catalogue catalogue(name);
        ASSERT_TRUE(catalogue.loaded) << name;
        // Each language starts with "letters" stored and current, so that choosing entry 0 is a
        // real change. The catalogue above is installed before the window is built, as the default
        // scheme's name is put into the box at that time.
        setCfgString("aquire", "cfgNameList", "letters");
        setCfgString("aquire", "currentKeyName", "letters");
        setCfgString("letters", "namePrefix", "Letter");
        MainWindow window("english");
        QComboBox* box = window.schemeBox();
        ASSERT_EQ(box->currentText(), QStringLiteral("letters")) << name;
        box->setCurrentIndex(0);
        EXPECT_EQ(box->currentText(), defaultSchemeName()) << name;
        EXPECT_EQ(currentSchemeName(), defaultSchemeName()) << name;
        // The name prefix shows that the parameters follow the choice and not just the name: the
        // default scheme gives "VLScan", the stored one gives "Letter".
        EXPECT_EQ(currentBatchParam().namePrefix, QStringLiteral("VLScan")) << name;
        box->setCurrentIndex(1);
        EXPECT_EQ(currentSchemeName(), QStringLiteral("letters")) << name;
        EXPECT_EQ(currentBatchParam().namePrefix, QStringLiteral("Letter")) << name;
    }
}

TEST_F(WindowFixture, ScanningOverListedPagesOffersToClearKeepOrCancelInEachLanguage) {
    const struct {
        const char* catalogue;
        QStringList buttons;
        const char* title;
    } languages[] = {
        {":translation/Scanner_zh_EN.qm",
         {"Clear, then start scan", "Do NOT clear, then start scan", "Cancel"},
         "Ask"},
        {":translation/Scanner_zh_CN.qm",
         {QString::fromUtf8("清空，然后开始扫描"), QString::fromUtf8("不清空，然后开始扫描"),
          QString::fromUtf8("取消")},
         "询问"},
    };
    // The answer is the position of the button: 0 clears and leaves no page, 1 keeps both, and 2
    // cancels and also leaves both.
    const struct {
        int answer;
        int itemsAfter;
    } answers[] = {{0, 0}, {1, 2}, {2, 2}};
    for (const auto& language : languages) {
        // The window was built by the fixture before this catalogue was installed, so the expected
        // texts can appear only if the question is translated at the moment it is asked.
        Catalogue catalogue(language.catalogue);
        ASSERT_TRUE(catalogue.loaded) << language.catalogue;
        for (const auto& a : answers) {
            const QStringList pages{writePage("one.png"), writePage("two.png")};
            QFile first(pages[0]);
            ASSERT_TRUE(first.open(QIODevice::ReadOnly));
            const QByteArray firstBytes = first.readAll();
            first.close();
            prompts.openAnswers = pages;
            window->form()->act_open->trigger();
            int count = 0;
            count = window->pageList()->pages().count();
            ASSERT_EQ(count, 2);

            prompts.questions.clear();
            prompts.choiceButtons.clear();
            prompts.choiceAnswers = {a.answer};
            // Without a scanner the action is disabled; its command still asks before it finds no device.
            ASSERT_TRUE(
                QMetaObject::invokeMethod(window.get(), "on_act_acquire_triggered", Qt::DirectConnection));
            ASSERT_EQ(prompts.choiceButtons.size(), 1u) << a.answer;
            EXPECT_EQ(prompts.choiceButtons[0], language.buttons);
            EXPECT_EQ(prompts.questions[0].title, QString::fromUtf8(language.title));
            count = window->pageList()->pages().count();
            EXPECT_EQ(count, a.itemsAfter) << "answer " << a.answer;
            ASSERT_TRUE(first.open(QIODevice::ReadOnly)) << "clearing the list deletes no file";
            EXPECT_EQ(first.readAll(), firstBytes);
            first.close();
            // Empties the list for the next round. Without it, the answers that keep the pages
            // would make the next opening start from two and end at more than the two asserted
            // above.
            window->pageList()->removeAllItems();
        }
    }
}

TEST_F(WindowFixture, StatusBarShowsTheDepthOfTheShownPage) {
    // The text is width, height and bits per pixel: a grey page of 8 bits reads "60*80*8", a
    // colour page of three 8-bit channels "60*80*24". With nothing shown, all three are 0.
    struct Case {
        QImage::Format format;
        const char* name;
        const char* expected;
    } cases[] = {
        {QImage::Format_Grayscale8, "grey.png", "60*80*8"},
        {QImage::Format_RGB888, "colour.png", "60*80*24"},
    };
    for (const Case& c : cases) {
        QImage image(60, 80, c.format);
        image.fill(Qt::gray);
        const QString path = folder + "/" + c.name;
        ASSERT_TRUE(image.save(path));
        prompts.openAnswers = QStringList{path};
        window->form()->act_open->trigger();
        EXPECT_EQ(window->statusWidget()->sizeText(), c.expected) << c.name;
    }
    window->form()->act_closeAll->trigger();
    EXPECT_EQ(window->statusWidget()->sizeText(), "0*0*0");
}

TEST_F(WindowFixture, SideBarSlidesInAndBackOut) {
    prompts.openAnswers = QStringList{writePage("slide.png")};
    window->form()->act_open->trigger();
    QPushButton* button = window->sideBarButton();
    ASSERT_TRUE(button->isVisible() || !window->isVisible()) << "shown with an image";
    const QRect start = button->geometry();
    const QRect sideBarStart = window->sideBar()->geometry();
    for (const char* expected : {">>", "<<"}) {
        button->click();
        EXPECT_EQ(button->text(), expected);
        QElapsedTimer timer;
        timer.start();
        // The bars move over time, so the event loop is kept running for 800 milliseconds before
        // positions are read. A slide that takes longer than that would be measured halfway.
        while (timer.elapsed() < 800)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (QString(expected) == ">>") {
            // QRect::right() is left plus width minus 1, the last column inside the rectangle. Two
            // widgets that touch therefore differ by exactly 1.
            EXPECT_EQ(button->geometry().right(), window->sideBar()->geometry().left() - 1)
                << "beside the bar";
        }
    }
    // One slide in and one slide out must end at the exact starting places, so repeated use does
    // not let the button or the bar drift.
    EXPECT_EQ(button->geometry(), start);
    EXPECT_EQ(window->sideBar()->geometry(), sideBarStart);
}

TEST_F(WindowFixture, ClosingAsksAndStaysOpenOnNo) {
    prompts.answerYes = false;
    // A new close event counts as accepted. Finding it not accepted after delivery thus means that
    // the window itself refused to close.
    QCloseEvent event;
    QApplication::sendEvent(window.get(), &event);
    EXPECT_FALSE(event.isAccepted());
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text, "Are you sure to close?");
}

TEST_F(WindowFixture, ClosingWithAListedFileOutsideTheCacheAsksThePlainQuestion) {
    prompts.openAnswers = QStringList{writePage("outside.png")};
    window->form()->act_open->trigger();
    QCloseEvent event;
    QApplication::sendEvent(window.get(), &event);
    EXPECT_TRUE(event.isAccepted());
    ASSERT_EQ(prompts.questions.size(), 1u);
    // The title tells the plain question from the one about pictures not saved. A listed file
    // outside the cache folder is the user's own and already on disk, so it is not counted as
    // unsaved.
    EXPECT_EQ(prompts.questions[0].title, "tips");
}

// ---- questions before an edited page is left ----

enum class Key { Escape, CloseButton };

// The step receives the fixture as an argument because the window is built anew for each run;
// looking it up through the fixture at the moment of the call reaches the current one.
struct LeaveCase {
    const char* question;
    // Leaves the shown page (the first of a.png and b.png, turned and not saved) as the user asked.
    std::function<void(WindowFixture&)> leave;
    bool saveMessageBox; // the page switch's own dialog, else the prompt seam's question
};

// At every question before an edited page is left, Escape and the close button answer Cancel: the
// page stays shown with its edit, the list as it was, the file byte for byte, nothing else happens.
TEST_F(WindowFixture, EscapeAndTheCloseButtonAtASaveQuestionKeepThePageAndItsEdit) {
    const LeaveCase cases[] = {
        {"close file", [](WindowFixture& f) { f.window->form()->act_closeFile->trigger(); }, false},
        {"delete file", [](WindowFixture& f) { f.window->form()->act_deleteFile->trigger(); }, false},
        {"close all", [](WindowFixture& f) { f.window->form()->act_closeAll->trigger(); }, false},
        {"clear before a scan",
         [](WindowFixture& f) {
             f.prompts.choiceAnswers = {0}; // "Clear, then start scan"
             // The scan commands run their checks and questions without a device too.
             QMetaObject::invokeMethod(f.window.get(), "on_act_acquire_triggered");
         },
         false},
        {"scan beside the list",
         [](WindowFixture& f) {
             f.prompts.choiceAnswers = {1}; // "Do NOT clear, then start scan"
             QMetaObject::invokeMethod(f.window.get(), "on_act_acquire_triggered");
         },
         false},
        {"batch scan",
         [](WindowFixture& f) {
             f.prompts.choiceAnswers = {1};
             QMetaObject::invokeMethod(f.window.get(), "on_AcquireInto2");
         },
         false},
        {"rotation of files", [](WindowFixture& f) { f.window->form()->act_multiRotate->trigger(); }, false},
        {"page switch", [](WindowFixture& f) { f.window->pageList()->setCurrItem(1); }, true},
        {"open",
         [](WindowFixture& f) {
             f.prompts.openAnswers = QStringList{f.writePage("opened.png")};
             f.window->form()->act_open->trigger();
         },
         true},
        {"insert",
         [](WindowFixture& f) {
             f.prompts.openAnswers = QStringList{f.writePage("inserted.png")};
             f.window->form()->act_insert->trigger();
         },
         true},
    };
    const QString a = writePage("a.png");
    const QString b = writePage("b.png");
    QFile file(a);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    for (const LeaveCase& c : cases) {
        for (const Key key : {Key::Escape, Key::CloseButton}) {
            // Seven rows ask through the prompts and run once; the three with the dialog run once
            // for each key. That makes 7 + 3 * 2 = 13 runs.
            if (!c.saveMessageBox && key == Key::CloseButton) continue; // the fake answers both alike
            SCOPED_TRACE(std::string(c.question) + (key == Key::Escape ? ", Escape" : ", close button"));
            // Each run gets its own window, as the one before was left with an unsaved edit. The
            // prompts live on in the fixture, so their records are cleared by hand.
            window = std::make_unique<MainWindow>("english");
            prompts.questions.clear();
            prompts.shown.clear();
            std::vector<QString> dialogs;
            window->runDialog = [&](QDialog* dialog) {
                dialogs.push_back(QString::fromLatin1(dialog->metaObject()->className()));
                // The choice of what to rotate is accepted for the current page, so that the
                // command goes on to the save question. Any other dialog except the save dialog is
                // rejected at once and just noted by its class name.
                if (auto* choice = qobject_cast<Dialog_MultiRotate*>(dialog)) {
                    choice->pageType = 0; // the current page
                    choice->rotateType = 1;
                    return int(QDialog::Accepted);
                }
                if (!qobject_cast<Dialog_SaveMessageBox*>(dialog)) return int(QDialog::Rejected);
                // Queued before exec() starts and delivered inside the dialog's own event loop,
                // because exec() does not return until the dialog is closed. The dialog is the
                // timer's context, so the call is dropped if the dialog is gone by then.
                QTimer::singleShot(0, dialog, [dialog, key] {
                    if (key == Key::Escape)
                        QTest::keyClick(dialog, Qt::Key_Escape);
                    else
                        dialog->close();
                });
                return dialog->exec();
            };
            prompts.openAnswers = QStringList{a, b};
            window->form()->act_open->trigger();
            // Opening leaves the last file shown, so the test goes back to a.png before turning
            // it.
            window->pageList()->setCurrItem(0);
            window->form()->act_90Right->trigger();
            ASSERT_TRUE(window->isPageModified());

            prompts.buttonAnswers = {FakeUserPrompts::kEscape};
            c.leave(*this);
            QCoreApplication::processEvents();

            if (c.saveMessageBox) {
                EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), "Dialog_SaveMessageBox"), 1);
            } else {
                ASSERT_FALSE(prompts.questions.empty());
                // The last question is taken because the scan commands first ask whether to clear
                // the list, and that choice is recorded among the questions as well.
                const FakeUserPrompts::Shown& asked = prompts.questions.back();
                EXPECT_EQ(asked.text, "modified, save it?");
                EXPECT_EQ(asked.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            }
            // Neither the rotation of files nor a scan may have begun: Cancel ends the whole
            // command and not just the saving.
            EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), "Dialog_MultiRotateImageFile"), 0);
            EXPECT_FALSE(window->isScanning());
            int count = 0;
            count = window->pageList()->pages().count();
            EXPECT_EQ(count, 2);
            EXPECT_EQ(window->currentIndex(), 0);
            EXPECT_EQ(window->currentFilePath(), a);
            EXPECT_TRUE(window->isPageModified());
            VLImageInfo info{};
            ASSERT_EQ(VLBase_GetImageInfo(window->shownImage(), &info), 0);
            // The page is 60 by 80 on disk, so 80 by 60 in the viewer proves that the turned image
            // is still the one shown.
            EXPECT_EQ(QSize(int(info.width), int(info.height)), QSize(80, 60)) << "the turn is still shown";
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), before);
            file.close();
            EXPECT_TRUE(QFile::exists(b));
        }
    }
}

// Ctrl+click on another page while the shown one is edited: the save question takes the click's
// release, yet after every answer the list marks the page the viewer shows, and only it.
TEST_F(WindowFixture, CtrlClickOnAnotherEditedPageKeepsListAndViewerTogether) {
    const struct {
        const char* label;
        int answer; // of the save question; Cancel rejects it
        int shownAfter;
    } cases[] = {{"Yes", Dialog_SaveMessageBox::Yes, 1},
                 {"No", Dialog_SaveMessageBox::No, 1},
                 {"Cancel", Dialog_SaveMessageBox::Cancel, 0}};
    for (const auto& c : cases) {
        // A modal question that opens during the press can swallow the release that belongs to it.
        // Both variants are run, so the list may not depend on seeing the release to finish the
        // click.
        for (const bool releaseArrives : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (releaseArrives ? ", release seen" : ", release lost"));
            window = std::make_unique<MainWindow>("english");
            const QStringList pages{writePage("a.png"), writePage("b.png")};
            int asked = 0;
            window->runDialog = [&](QDialog* dialog) {
                auto* box = qobject_cast<Dialog_SaveMessageBox*>(dialog);
                if (!box) return int(QDialog::Rejected);
                ++asked;
                // The dialog is not shown: the chosen answer is written into it and the matching
                // result returned. Cancel is the one of the three that ends as rejected.
                box->answer = c.answer;
                return int(c.answer == Dialog_SaveMessageBox::Cancel ? QDialog::Rejected : QDialog::Accepted);
            };
            prompts.openAnswers = pages;
            window->form()->act_open->trigger();
            VLImgThumb* list = window->pageList();
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            list->setCurrItem(0);
            window->form()->act_90Right->trigger();
            ASSERT_TRUE(window->isPageModified());

            // Item positions are counted from the content area, so its corner is added to get a
            // point in the widget. The further 20 pixels each way move the point off the item's
            // corner and into the item.
            const QPoint origin(int(list->contentRect().left), int(list->contentRect().top));
            const QPoint second = list->itemPos(1) + origin + QPoint(20, 20);
            QTest::mousePress(list, Qt::LeftButton, Qt::ControlModifier, second);
            if (releaseArrives) QTest::mouseRelease(list, Qt::LeftButton, Qt::ControlModifier, second);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();

            EXPECT_EQ(asked, 1);
            EXPECT_EQ(window->currentIndex(), c.shownAfter);
            EXPECT_EQ(list->currentIndex(), c.shownAfter);
            EXPECT_EQ(window->currentFilePath(), pages[c.shownAfter]);
            // The shown page is marked; Ctrl added it to the selection, a refused switch marks it alone.
            bool shownSelected = false, otherSelected = false;
            shownSelected = list->pages().isSelected(c.shownAfter);
            otherSelected = list->pages().isSelected(1 - c.shownAfter);
            EXPECT_TRUE(shownSelected);
            // After Yes or No page 1 is shown and page 0 is still selected beside it. After Cancel
            // page 0 is shown, and page 1, which the click had aimed at, must not be selected.
            EXPECT_EQ(otherSelected, c.shownAfter == 1);
        }
    }
}

// No, unlike Cancel, drops the edit and goes on.
TEST_F(WindowFixture, NoAtTheSaveQuestionDropsTheEditAndGoesOn) {
    prompts.openAnswers = QStringList{writePage("a.png"), writePage("b.png")};
    window->form()->act_open->trigger();
    window->form()->act_90Right->trigger();
    prompts.buttonAnswers = {QMessageBox::No};
    window->form()->act_closeAll->trigger();
    // Starts at -1, so a 0 below can only have come from the list.
    int count = -1;
    count = window->pageList()->pages().count();
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(window->isPageModified());
}

// With unsaved pages the closing question defaults to No: Enter, like Escape, keeps the window, its
// pages and their files; only Yes closes.
TEST_F(WindowFixture, ClosingWithUnsavedPagesKeepsTheWindowOnEnterAndEscape) {
    QDir().mkpath(getCachePath());
    const QString cachePage = getCachePath() + "0123456789abcdef0123456789abcdef.png";
    // The copy in the cache folder is what makes the window count the page as not saved; the same
    // image in the fixture's folder would bring the plain question.
    ASSERT_TRUE(QFile::copy(writePage("scanned.png"), cachePage));
    QFile file(cachePage);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    prompts.openAnswers = QStringList{cachePage};
    window->form()->act_open->trigger();
    // Enter takes the default button and Escape the way out. Both must lead to the same result, so
    // the default has to be No and not Yes.
    for (const QMessageBox::StandardButton key : {FakeUserPrompts::kEnter, FakeUserPrompts::kEscape}) {
        prompts.buttonAnswers = {key};
        QCloseEvent event;
        QApplication::sendEvent(window.get(), &event);
        EXPECT_FALSE(event.isAccepted());
        ASSERT_FALSE(prompts.questions.empty());
        EXPECT_EQ(prompts.questions.back().text,
                  "There are pictures that have not been saved.\nAre you sure to close?");
        EXPECT_EQ(prompts.questions.back().defaultButton, QMessageBox::No);
        int count = 0;
        count = window->pageList()->pages().count();
        EXPECT_EQ(count, 1);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
    }
    // The same window is then closed with Yes, which shows that the refusals before left it able
    // to close.
    prompts.buttonAnswers = {QMessageBox::Yes};
    QCloseEvent event;
    QApplication::sendEvent(window.get(), &event);
    EXPECT_TRUE(event.isAccepted());
}

// Enter at every question of the window whose Yes deletes, clears, resets or discards answers No:
// the files stay byte for byte, the pages stay listed, the window stays open.
TEST_F(WindowFixture, EnterAtEveryDestructiveQuestionKeepsEverything) {
    const auto [scan, own, scanBytes, ownBytes] = openScanAndOwnPage();
    // A newly built window hides the reset of the roller count, so the test signs in before it
    // triggers that command.
    window->setSignedIn(true);
    // Makes the fake answer with the default button of the question, as Enter does. The outcome
    // then depends on the default that the window passed in, which is what this test is about.
    prompts.pressEnter = true;
    prompts.answerYes = true; // a question that were not asked the destructive way would delete

    const struct {
        const char* name;
        std::function<void()> act;
        const char* question;
    } cases[] = {
        {"delete selected file", [&] { window->form()->act_deleteFile->trigger(); },
         "Are you sure to delete selected file?"},
        {"close the unsaved scan",
         [&] {
             // Index 1 is the scan. The page made current before each row is the user's own file
             // at index 0, and closing that would not ask about unsaved scans.
             window->pageList()->setCurrItem(1);
             window->form()->act_closeFile->trigger();
         },
         "Scanned pages not saved: 1.\nOnce closed, they are deleted when the program ends. Close them?"},
        {"close all items", [&] { window->form()->act_closeAll->trigger(); },
         "Scanned pages not saved: 1.\nOnce closed, they are deleted when the program ends. Close them?"},
        {"reset the roller count", [&] { window->form()->act_clearRoller->trigger(); },
         "are you sure to clear the roller count?"},
        {"close the window",
         [&] {
             QCloseEvent event;
             QApplication::sendEvent(window.get(), &event);
             EXPECT_FALSE(event.isAccepted());
         },
         "There are pictures that have not been saved.\nAre you sure to close?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->pageList()->setCurrItem(0);
        prompts.questions.clear();
        c.act();
        // Exactly one question is expected, so a command that goes on to a second question after
        // No fails here.
        ASSERT_EQ(prompts.questions.size(), 1u);
        EXPECT_EQ(prompts.questions[0].text, c.question);
        EXPECT_EQ(prompts.questions[0].defaultButton, QMessageBox::No);
        int count = 0;
        count = window->pageList()->pages().count();
        EXPECT_EQ(count, 2);
        EXPECT_EQ(bytesOf(scan), scanBytes);
        EXPECT_EQ(bytesOf(own), ownBytes);
    }
}

// Closing an unsaved scan from the list, and closing all items, asks first; the scan leaves the list
// only after Yes, and leaves the disk only with the window (whose question then counts no listed
// scan), never before.
TEST_F(WindowFixture, ClosingUnsavedScansFromTheListAsksFirstAndTheirFilesStayUntilTheEnd) {
    // The list holds one scan and one file of the user's, which is why the question below counts 1
    // and not 2.
    const auto [scan, own, scanBytes, ownBytes] = openScanAndOwnPage();

    prompts.answerYes = false;
    window->form()->act_closeAll->trigger();
    int count = 0;
    count = window->pageList()->pages().count();
    EXPECT_EQ(count, 2) << "No closes nothing";

    prompts.answerYes = true;
    prompts.questions.clear();
    window->form()->act_closeAll->trigger();
    count = window->pageList()->pages().count();
    EXPECT_EQ(count, 0);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(
        prompts.questions[0].text,
        "Scanned pages not saved: 1.\nOnce closed, they are deleted when the program ends. Close them?");
    // Closing takes the scan off the list but leaves its bytes in the cache folder, so at this
    // point the page could still be recovered from disk.
    EXPECT_EQ(bytesOf(scan), scanBytes) << "closed, not deleted";

    // Pages that are not scans close without a question.
    prompts.openAnswers = QStringList{own};
    window->form()->act_open->trigger();
    prompts.questions.clear();
    window->form()->act_closeAll->trigger();
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_EQ(bytesOf(own), ownBytes);
}

TEST_F(WindowFixture, DeleteRemovesTheSelectedFileOnlyAfterYes) {
    const QString a = writePage("del-a.png");
    prompts.openAnswers = QStringList{a};
    window->form()->act_open->trigger();
    // The refusal comes first with the same file, so the later deletion can be put down to Yes and
    // to nothing else.
    prompts.answerYes = false;
    window->form()->act_deleteFile->trigger();
    EXPECT_TRUE(QFile::exists(a));
    prompts.answerYes = true;
    window->form()->act_deleteFile->trigger();
    EXPECT_FALSE(QFile::exists(a));
    int count = -1;
    count = window->pageList()->pages().count();
    EXPECT_EQ(count, 0);
}

// A file that cannot be removed (immutable for root, in a read-only folder for an ordinary user)
// stays on the disk byte for byte and in the list, and a message names it with the reason; the other
// selected file goes, the unselected neighbour stays.
TEST_F(WindowFixture, AFileThatCannotBeDeletedStaysListedAndIsNamed) {
    // On POSIX systems removing a file needs write permission on its folder, not on the file.
    // Hence the file gets a folder of its own, written before the folder is locked, while the
    // other two stay in one that allows deletion.
    const QString lockedFolder = folder + "/locked";
    ASSERT_TRUE(QDir().mkpath(lockedFolder));
    const QString kept = writePage("locked/del-kept.png", Qt::red);
    const QString gone = writePage("del-gone.png");
    const QString neighbour = writePage("del-neighbour.png", Qt::blue);
    // Root is not held back by folder permissions, so for root the file itself is made immutable.
    // Where the file system has no such attribute the test is skipped, as nothing would stop the
    // deletion.
    const bool root = ::geteuid() == 0;
    if (root) {
        if (!setImmutable(kept, true)) GTEST_SKIP() << "the file system here has no immutable files";
    } else {
        ASSERT_EQ(::chmod(lockedFolder.toUtf8().constData(), 0555), 0);
    }
    QFile before(kept);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray keptBytes = before.readAll();

    window->show();
    prompts.openAnswers = QStringList{kept, gone, neighbour};
    window->form()->act_open->trigger();
    VLImgThumb* list = window->pageList();
    list->setCurrItem(0);
    const QPoint origin(thumb_layout::roundAway(list->contentRect().left),
                        thumb_layout::roundAway(list->contentRect().top));
    // Ctrl+click adds the second file to the selection that already holds the first. The assertion
    // below makes sure that exactly files 0 and 1 are selected before anything is deleted.
    QTest::mouseClick(list, Qt::LeftButton, Qt::ControlModifier, list->itemPos(1) + origin + QPoint(20, 20));
    bool selected[3] = {};
    for (int i = 0; i < 3; ++i)
        selected[i] = list->pages().isSelected(i);
    ASSERT_TRUE(selected[0] && selected[1] && !selected[2]);

    prompts.answerYes = true;
    window->form()->act_deleteFile->trigger();
    // The protection is lifted before the first assertion that could end the test, so that the
    // private folder can be cleaned up afterwards in any case.
    if (root) setImmutable(kept, false);
    ::chmod(lockedFolder.toUtf8().constData(), 0755);

    ASSERT_TRUE(QFile::exists(kept));
    QFile after(kept);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), keptBytes);
    EXPECT_FALSE(QFile::exists(gone));
    EXPECT_TRUE(QFile::exists(neighbour));
    int count = -1;
    count = list->pages().count();
    ASSERT_EQ(count, 2);
    QString listed[2];
    listed[0] = list->pages().fileName(0);
    listed[1] = list->pages().fileName(1);
    // Of the three files the middle one is gone: the kept file is still at 0 and the neighbour has
    // moved up from 2 to 1.
    EXPECT_EQ(listed[0], kept);
    EXPECT_EQ(listed[1], neighbour);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].icon, QMessageBox::Warning);
    // The message has one line per file with its path and the reason. The reason depends on which
    // of the two locks was used, so it follows the same test for root as above.
    EXPECT_EQ(
        prompts.shown[0].text.toStdString(),
        ("These files could not be deleted and stay in the list:\n" + kept + ": " +
         (root ? "the file is protected against deletion" : "the folder does not allow deleting its files"))
            .toStdString());
}

// The recognition box ends accepted when what it waits for ends, and rejected by Cancel, Escape and
// the window manager's close (a close event at its native window, as Alt+F4 or the title bar send it);
// the event loop runs all the while.
TEST(WaitingOcrBox, EndsWhenTheWaitEndsOrTheUserCancels) {
    const struct {
        const char* how;
        std::function<void(Dialog_WaitingOcr&)> act;
        int result;
    } cases[] = {
        {"finished", [](Dialog_WaitingOcr& box) { emit box.ocrFinish(); }, QDialog::Accepted},
        {"cancel",
         [](Dialog_WaitingOcr& box) {
             QTest::mouseClick(box.findChild<QPushButton*>("pushButton_cancel"), Qt::LeftButton);
         },
         QDialog::Rejected},
        {"escape", [](Dialog_WaitingOcr& box) { QTest::keyClick(&box, Qt::Key_Escape); }, QDialog::Rejected},
        {"closed",
         [](Dialog_WaitingOcr& box) {
             QCloseEvent close;
             // The event goes to the native window, which exists only once the box is shown. That
             // is why the action runs from the timer inside exec() and not before it.
             QApplication::sendEvent(box.windowHandle(), &close);
         },
         QDialog::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Dialog_WaitingOcr box;
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // The action waits for the third tick, about 30 milliseconds in. The timer can only
            // tick while the box's event loop runs, so reaching that count is itself the proof
            // that the wait does not block it.
            if (++ticks == 3) c.act(box);
        });
        ticker.start(10);
        EXPECT_EQ(box.exec(), c.result);
        EXPECT_GE(ticks, 3);
        EXPECT_FALSE(box.isVisible());
    }
}

// Closing the window while the start's recovery is inside a long journal (a slow disk: every page
// takes a while): the window goes within a second, the recovery stopped between two pages, and the
// journal is left as it was for the next start, which makes its file.
class WindowClosing : public PrivateFoldersTest {};

TEST_F(WindowClosing, DuringALongStartUpRecoveryEndsWithinASecond) {
    FakeUserPrompts prompts;
    const QString folder = QDir::tempPath() + "/long-batch/";
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        // Forty pages of a batch whose run ended before it made its file.
        BatchJournal::Target target;
        target.naming.folder = folder;
        target.naming.namePrefix = "VLScan";
        target.naming.suffix = "pdf";
        int result = -1;
        // The journal is closed at the end of this block without the batch having been finished,
        // which leaves on disk what an interrupted run leaves. The file name given here is the one
        // recovery has to produce at the end.
        std::unique_ptr<BatchJournal> journal = BatchJournal::open(target, "VLScan001.pdf", &result);
        ASSERT_TRUE(journal);
        for (int page = 0; page < 40; ++page) {
            VLImage raw = nullptr;
            ASSERT_EQ(VLBase_CreateImage(120, 80, 3, VLBASE_IMGORIGIN_TOP, &raw), VL_OK);
            // Takes ownership at once, so the image is freed even if the assertion on adding the
            // page leaves the test early.
            const vl::ImagePtr image(raw);
            VLImageInfo info{};
            uint8_t* pixels = nullptr;
            VLBase_GetImageInfo(raw, &info);
            VLBase_GetImageData(raw, &pixels);
            // Fills whole rows, padding included, with white. One factor is widened before the
            // multiplication so that the product is computed in size_t.
            std::memset(pixels, 0xFF, static_cast<size_t>(info.widthStep) * info.height);
            ASSERT_EQ(journal->addPage(raw), VL_OK);
        }
    }
    // Atomic because the hook runs on another thread: the test's own thread only sleeps in the
    // loop below, without processing events, while the flag gets set.
    std::atomic<bool> inside{false};
    // Each page is held up for 100 milliseconds, so all forty take at least 4 seconds. A window
    // that waited for the whole recovery would miss the limit of one second by far. The flag is
    // set before the sleep, so closing starts while a page is in progress.
    const std::function<void(int)> slowPage = [&](int) {
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    // The hook is passed as a pointer to the local function object, so it has to be taken out
    // again before that object ends. It is set before the window is built, because building the
    // window starts the recovery.
    BatchJournal::resumePageForTests().set(&slowPage);
    auto window = std::make_unique<MainWindow>("english");
    QElapsedTimer waiting;
    waiting.start();
    // The limit of 60 seconds keeps the test from hanging if recovery does not start; the
    // assertion after the loop then reports it.
    while (!inside.load() && waiting.elapsed() < 60000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(inside.load());
    QElapsedTimer closing;
    closing.start();
    // Destroys the window directly, without a close event and so without a question. The time
    // measured is that of the destructor, which includes ending the recovery.
    window.reset();
    const qint64 took = closing.elapsed();
    // Removed before the second recovery, which then runs at full speed over the same forty pages.
    BatchJournal::resumePageForTests().set(nullptr);
    EXPECT_LT(took, 1000);
    // No file yet: the interrupted recovery must not leave a partial PDF under the final name. The
    // next call then finds the journal and reports exactly this one file.
    EXPECT_FALSE(QFileInfo::exists(folder + "VLScan001.pdf"));
    const RecoveredBatches recovered = recoverBatchJournals();
    EXPECT_EQ(recovered.files, QStringList{folder + "VLScan001.pdf"});
}

} // namespace
