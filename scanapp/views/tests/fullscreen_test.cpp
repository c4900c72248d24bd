// The full-screen viewer over real files: pages of a TIFF, a PDF, an unreadable file, the buttons,
// their keys, the fading bar and the way back to the host.
#include "Dialog_FullScreen.h"
#include "VLImgView.h"
#include "ViewTestSupport.h"

#include <VLImgFmt.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Plays the window that opened the viewer. It counts how often the viewer hands back and then gets
// rid of the dialog, which the tests see as their dialog pointer turning null.
class FakeHost : public FullScreenHost {
public:
    void exitFullScreen() override {
        ++exits;
        // Deleted later and not at once, so that a call still running inside the dialog can finish
        // on a living object.
        if (dialog) dialog->deleteLater();
    }
    int exits = 0;
    Dialog_FullScreen* dialog = nullptr;
};

// Builds a folder of five files and opens the viewer on one of them. The tests refer to files by
// index: 0 and 1 are single PNG pages, 2 is a TIFF of four pages, 3 a PDF and 4 a file that is no
// picture.
class FullScreenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        files << page("a.png", 300, 200) << page("b.png", 200, 300) << tiff("c.tif", 4) << pdf("d.pdf")
              << garbage("e.png");
    }
    // The pointer is null if the host has already had the dialog deleted, and deleting null does
    // nothing, so both endings of a test are covered.
    void TearDown() override { delete dialog; }

    QString path(const char* name) { return dir.filePath(QString::fromLatin1(name)); }

    // The width identifies the file later: 300 for a.png, 200 for b.png.
    QString page(const char* name, int width, int height) {
        ImagePtr image = makeImage(VLBASE_IMGTYPE_RGB, width, height);
        EXPECT_EQ(VLImgFmt_SaveImage(image.get(), 0, nullptr, path(name).toLocal8Bit().constData()), 0);
        return path(name);
    }

    // Pages of growing width, so that each page can be told by its size.
    QString tiff(const char* name, int pages) {
        VLImgFmtTiffWriter writer = nullptr;
        EXPECT_EQ(VLImgFmt_OpenTiffWriter(path(name).toLocal8Bit().constData(), &writer), 0);
        for (int i = 0; i < pages; ++i) {
            // Page 0 is 100 pixels wide and page 3 is 103, so shownWidth() reveals which page is
            // on view.
            ImagePtr image = makeImage(VLBASE_IMGTYPE_GRAY, 100 + i, 50);
            EXPECT_EQ(VLImgFmt_SaveImageToTiffWriter(writer, image.get(), nullptr), 0);
        }
        EXPECT_EQ(VLImgFmt_CloseTiffWriter(writer), 0);
        return path(name);
    }

    // One page of 144 pixels at 72 per inch, which makes it two inches wide.
    QString pdf(const char* name) {
        ImagePtr image = makeImage(VLBASE_IMGTYPE_RGB, 144, 144);
        VLBase_SetImageDpi(image.get(), 72, 72);
        VLImgFmtWriter writer = nullptr;
        EXPECT_EQ(VLImgFmt_OpenImageWriter(path(name).toLocal8Bit().constData(), 0, &writer), 0);
        EXPECT_EQ(VLImgFmt_SaveImageToWriter(writer, image.get(), nullptr), 0);
        EXPECT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
        return path(name);
    }

    // The .png suffix makes the file look like a picture by name, so the failure has to come from
    // its content.
    QString garbage(const char* name) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no picture");
        return path(name);
    }

    void open(int index, int page) {
        dialog = new Dialog_FullScreen(&host, files, index, page);
        host.dialog = dialog;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // key() sends its events to the focus widget, and there is none unless the window is
        // active.
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    }

    QPushButton* button(const char* name) {
        return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    VLImgView* view() { return dialog->findChild<VLImgView*>(QStringLiteral("view")); }

    // Enabled state of previous file, previous page, next page, next file.
    std::vector<bool> buttonStates() {
        // The object names do not follow the usual sense of the words: btn_prePage and
        // btn_nextPage step through files, btn_pre and btn_next through the pages of one file.
        return {button("btn_prePage")->isEnabled(), button("btn_pre")->isEnabled(),
                button("btn_next")->isEnabled(), button("btn_nextPage")->isEnabled()};
    }

    // Gives 0 both when the viewer holds no image and when the image cannot be queried, so 0
    // stands for an empty viewer.
    int shownWidth() {
        VLImage image = nullptr;
        view()->getImage(&image);
        VLImageInfo info{};
        if (!image || VLBase_GetImageInfo(image, &info) != 0) return 0;
        return int(info.width);
    }

    // A key press at the focus widget, offered to the shortcuts first as a user's key is.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(QApplication::focusWidget(), &release);
        // A shortcut clicks its button a moment later, as an animated click.
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        // Waits until no button is held down, for at most five seconds. Without this the checks
        // after a key would run before the click had taken effect.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::none_of(buttons.begin(), buttons.end(),
                                    [](QPushButton* b) { return b->isDown(); });
            },
            5000));
    }

    QTemporaryDir dir;
    QStringList files;
    FakeHost host;
    // Turns null by itself when the dialog is deleted, which is how the tests notice that the host
    // has taken over.
    QPointer<Dialog_FullScreen> dialog;
};

TEST_F(FullScreenTest, PagesOfAMultiPageFileStepWithTheKeys) {
    // Pages count from 0, so this is the second page of the TIFF, 101 pixels wide, with neighbours
    // on both sides.
    open(2, 1);
    EXPECT_EQ(dialog->pageCount(), 4);
    EXPECT_EQ(shownWidth(), 101);
    EXPECT_EQ(buttonStates(), (std::vector<bool>{true, true, true, true}));
    key(Qt::Key_Right, Qt::ControlModifier);
    key(Qt::Key_Right, Qt::ControlModifier);
    // Two steps from page 1 lead to page 3, the last of four, and the button for the next page
    // goes off.
    EXPECT_EQ(dialog->currentPage(), 3);
    EXPECT_EQ(shownWidth(), 103);
    EXPECT_FALSE(button("btn_next")->isEnabled());
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(dialog->currentPage(), 3) << "disabled button, no step";
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(dialog->currentPage(), 2);
    // The same arrow without Control steps through files, here from the TIFF at 2 to the PDF at 3.
    key(Qt::Key_Right);
    EXPECT_EQ(dialog->currentFile(), 3);
    EXPECT_EQ(dialog->currentPage(), 0) << "a new file starts at its first page";
}

TEST_F(FullScreenTest, FileKeysStopAtBothEnds) {
    open(4, 0);
    EXPECT_FALSE(button("btn_nextPage")->isEnabled());
    key(Qt::Key_Right);
    EXPECT_EQ(dialog->currentFile(), 4);
    key(Qt::Key_Left);
    EXPECT_EQ(dialog->currentFile(), 3);
    // Three presses lead from file 3 to file 0; the other two must change nothing.
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Left);
    EXPECT_EQ(dialog->currentFile(), 0);
    // The first file has a single page, so the next file is the one step left.
    EXPECT_EQ(buttonStates(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(shownWidth(), 300);
}

TEST_F(FullScreenTest, PdfPagesAreRenderedAtTwoHundredDotsPerInch) {
    open(3, 0);
    VLImage image = nullptr;
    view()->getImage(&image);
    ASSERT_NE(image, nullptr);
    uint32_t xDpi = 0, yDpi = 0;
    VLBase_GetImageDpi(image, &xDpi, &yDpi);
    EXPECT_EQ(xDpi, 200u);
    EXPECT_EQ(yDpi, 200u);
    // 144 / 72 is two inches, and at 200 dots per inch that is 400 pixels. Two pixels are allowed
    // for rounding.
    EXPECT_NEAR(shownWidth(), 400, 2) << "two inches at 200 dpi";
}

TEST_F(FullScreenTest, UnreadableFileShowsAnEmptyViewerAndKeepsTheFileButtons) {
    open(4, 0);
    EXPECT_EQ(dialog->pageCount(), 0);
    EXPECT_EQ(shownWidth(), 0);
    // File 4 is the last one and has no pages, so the way back to the previous file is all that
    // remains.
    EXPECT_EQ(buttonStates(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(FullScreenTest, IndexOutsideTheListCountsAsNone) {
    open(9, 0);
    EXPECT_EQ(dialog->currentFile(), -1);
    EXPECT_EQ(shownWidth(), 0);
    EXPECT_EQ(buttonStates(), (std::vector<bool>{true, false, false, true}));
    // From -1 the step forward lands on 0, so the viewer can still be used after a bad index.
    key(Qt::Key_Right);
    EXPECT_EQ(dialog->currentFile(), 0);
    EXPECT_EQ(shownWidth(), 300);
}

// The bar rests at an opacity of 0.7. One second without movement starts a fade of four seconds
// down to 0, and a movement over the viewer stops the fade and starts the rest again.
TEST_F(FullScreenTest, BarFadesAfterARestAndComesBackOnMovement) {
    open(0, 0);
    auto* timer = dialog->findChild<QTimer*>(QStringLiteral("hideTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 1000);
    auto* barEffect =
        qobject_cast<QGraphicsOpacityEffect*>(dialog->findChild<QWidget*>("contrlWidget")->graphicsEffect());
    auto* exitEffect = qobject_cast<QGraphicsOpacityEffect*>(button("btn_exit")->graphicsEffect());
    ASSERT_NE(barEffect, nullptr);
    ASSERT_NE(exitEffect, nullptr);
    EXPECT_DOUBLE_EQ(barEffect->opacity(), 0.7);
    const QList<QPropertyAnimation*> fades = dialog->findChildren<QPropertyAnimation*>();
    // Two fades, for the two effects looked up above: the control bar and the exit button.
    ASSERT_EQ(fades.size(), 2);
    for (QPropertyAnimation* fade : fades) {
        EXPECT_EQ(fade->duration(), 4000);
        EXPECT_DOUBLE_EQ(fade->endValue().toDouble(), 0.0);
    }
    // A value just under 0.7 is enough to know that both fades are running; waiting for the end
    // would take the full four seconds.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return barEffect->opacity() < 0.69 && exitEffect->opacity() < 0.69; }, 5000));
    sendEnter(*view());
    sendMove(*view(), QPoint(5, 5));
    // The opacity jumps back at once and is not faded in. Both animations must also have stopped,
    // or their next step would lower it again.
    EXPECT_DOUBLE_EQ(barEffect->opacity(), 0.7);
    EXPECT_DOUBLE_EQ(exitEffect->opacity(), 0.7);
    EXPECT_TRUE(timer->isActive());
    for (QPropertyAnimation* fade : fades)
        EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
}

TEST_F(FullScreenTest, EscapeExitsButNotWhilePanning) {
    open(0, 0);
    VLImgView* viewer = view();
    sendEnter(*viewer);
    const QPoint centre = viewer->rect().center();
    sendPress(*viewer, centre);
    ASSERT_TRUE(viewer->isPanning());
    QTest::keyClick(viewer, Qt::Key_Escape);
    // Gives a delayed exit the chance to run, so that the count of 0 shows the key was ignored
    // during panning.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.exits, 0);
    sendRelease(*viewer, centre);
    QTest::keyClick(viewer, Qt::Key_Escape);
    // The key just asks for the exit. The host deletes the dialog, so it is called once the key
    // handler has returned.
    EXPECT_EQ(host.exits, 0) << "the host is called from the event loop";
    // The viewer belongs to the dialog and is gone with it, so the local pointer must not be used
    // after this.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000));
    EXPECT_EQ(host.exits, 1);
}

// The window manager's close (Alt+F4, the title bar) arrives as a close event at the native window;
// it hands back to the host as Escape does, and the viewer is never just hidden, which would leave no
// window shown and end the program.
TEST_F(FullScreenTest, TheWindowManagersCloseHandsBackToTheHost) {
    open(1, 0);
    // With Qt's default settings this signal is followed by the end of the program, so it must not
    // be sent while the viewer waits for its host.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    QCloseEvent close;
    // Sent to the native window because that is where a close from outside arrives; calling
    // close() on the widget would take another path.
    QApplication::sendEvent(dialog->windowHandle(), &close);
    // Refusing the event is what keeps the viewer on the screen until the host acts.
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(dialog->isVisible()) << "still shown until the host takes over";
    EXPECT_EQ(lastClosed.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000));
    EXPECT_EQ(host.exits, 1);
}

TEST_F(FullScreenTest, ExitButtonHandsBackToTheHost) {
    open(1, 0);
    EXPECT_EQ(button("btn_exit")->text(), QStringLiteral("Exit fullscreen"));
    button("btn_exit")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000));
    EXPECT_EQ(host.exits, 1);
}

// The page fills the screen on black: no light-grey viewer, no frame of the dialog around it.
TEST_F(FullScreenTest, ThePageLiesOnBlackFromEdgeToEdge) {
    // Ten times as tall as it is wide, so that fitting it to the height leaves broad strips on
    // both sides.
    ImagePtr tall = makeImage(VLBASE_IMGTYPE_RGB, 200, 2000, [](int, int) { return qRgb(255, 255, 255); });
    const QString white = path("white.png");
    ASSERT_EQ(VLImgFmt_SaveImage(tall.get(), 0, nullptr, white.toLocal8Bit().constData()), 0);
    // Replaces the five files, which has to happen before open() hands the list to the dialog.
    files = QStringList{white};
    open(0, 0);
    // The viewer covers the whole dialog, so no margin of a layout can show as a frame.
    EXPECT_EQ(view()->geometry(), dialog->rect());
    const QImage shot = dialog->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const int w = shot.width();
    const int h = shot.height();
    // The page is fitted to the height, so both sides of it are background; the corners lie outside
    // the exit button and the control bar.
    const QPoint background[] = {{0, 0},     {w - 1, 0},     {0, h - 1},    {w - 1, h - 1},
                                 {0, h / 2}, {w - 1, h / 2}, {w / 8, h / 3}};
    for (const QPoint& at : background)
        EXPECT_EQ(shot.pixelColor(at), QColor(Qt::black)) << at.x() << "," << at.y();
    // The centre must be white, or a viewer that drew nothing but black would pass too.
    EXPECT_EQ(shot.pixelColor(w / 2, h / 2), QColor(Qt::white)) << "the page itself";
}

} // namespace
