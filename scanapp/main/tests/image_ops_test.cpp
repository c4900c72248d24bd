// The main window's image operations on a loaded page, offscreen: rotations, the side bar, the adjust
// dialog, automatic crop, the annotation editor, rotating files and the image information report; the
// page is marked as changed and saved over its file, which is then read back with Qt.
#include "MainWindow.h"
#include "views/VLImgView.h"
#include "Widget_StatusBar.h"
#include "ui_MainWindow.h"

#include "core/PageFile.h"
#include "core/SaveRules.h"
#include "shared/ConfigAccess.h"
#include "shared/CachePath.h"
#include "views/Dialog_FullScreen.h"
#include "views/editing/Dialog_ImageEditor.h"
#include "views/Dialog_ImageInfo.h"
#include "views/editing/Dialog_ImgProc_Adjust.h"
#include "views/editing/Dialog_ImgProc_AutoCrop.h"
#include "views/editing/Dialog_MultiRotate.h"
#include "views/editing/Dialog_MultiRotateImageFile.h"
#include <FakeUserPrompts.h>
#include "views/editing/GraphicsScene.h"
#include "views/VLImageQt.h"
#include <VLImgFmt.h>
#include "views/VLImgThumb.h"
#include "views/editing/Widget_Imgproc_Base.h"
#include "views/Widget_Imgproc_SideBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QImage>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

constexpr QRgb kMarker = 0xffff0000; // red corner mark at the top left
// A middle grey leaves room in both directions, so the tests can tell a brighter page from a
// darker one.
constexpr QRgb kPaper = 0xff808080;

// Drives a real main window through its actions with nobody at the screen. Message boxes and the
// file choice are answered by prompts, and dialogs go through the window's runDialog hook to
// onDialog, so a test sets its answers first and then triggers the action.
struct ImageOpsFixture : ::testing::Test {
    // Declared before the window, so it is destroyed after it and can still answer while the
    // window goes away.
    FakeUserPrompts prompts;
    std::unique_ptr<MainWindow> window;
    // The fixture doesn't empty this folder between tests, so the tests use file names of their
    // own or write over what is there.
    QString folder = QDir::tempPath() + "/imageops";
    // What the next dialog does instead of running; records the dialogs it was given.
    std::function<int(QDialog*)> onDialog = [](QDialog*) { return int(QDialog::Rejected); };
    // Filled in the order in which the dialogs were asked for, including those that were rejected.
    std::vector<QString> dialogClasses;

    void SetUp() override {
        QDir().mkpath(folder);
        window = std::make_unique<MainWindow>("english");
        // The hook looks up onDialog at the moment of the call, so a test can replace it after
        // SetUp. The class name is recorded first, so it is there whatever the answer does.
        window->runDialog = [this](QDialog* dialog) {
            dialogClasses.push_back(QString::fromLatin1(dialog->metaObject()->className()));
            return onDialog(dialog);
        };
    }

    // A 60 x 80 grey page with a 10 x 10 red mark at the top left, 100 x 200 dpi.
    QString writePage(const QString& name) {
        QImage image(60, 80, QImage::Format_RGB888);
        image.fill(QColor(kPaper));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                image.setPixel(x, y, kMarker);
        // Qt keeps the resolution in dots per metre: 100 / 0.0254 rounds to 3937 and 200 / 0.0254
        // to 7874. The two differ so that a quarter turn visibly swaps them.
        image.setDotsPerMeterX(qRound(100 / 0.0254));
        image.setDotsPerMeterY(qRound(200 / 0.0254));
        const QString path = folder + "/" + name;
        image.save(path);
        return path;
    }

    // The answer to the file dialog has to be in place before the action runs, since the open
    // command asks for it at once. The path is returned so that the test can read the file again
    // after saving.
    QString openPage(const QString& name) {
        const QString path = writePage(name);
        prompts.openAnswers = QStringList{path};
        window->form()->act_open->trigger();
        return path;
    }

    // What the viewer draws (the shown page, or a preview of it), from the viewer's own copy.
    VLImage drawnImage() const {
        VLImage image = nullptr;
        window->viewer()->getImage(&image);
        return image;
    }
    QRgb shownPixel(int x, int y) const {
        // A failed read is reported with its coordinates and gives 0, a transparent colour that
        // equals none of the opaque ones the tests expect.
        QRgb colour = 0;
        EXPECT_TRUE(readVLImagePixel(drawnImage(), x, y, &colour)) << x << "," << y;
        return colour;
    }
    QSize shownSize() const {
        VLImageInfo info{};
        // Without a picture the result is Qt's invalid size, -1 x -1, which matches no page.
        if (VLBase_GetImageInfo(drawnImage(), &info) != 0) return {};
        return QSize(int(info.width), int(info.height));
    }
    // Saves the shown page over its file through the Save command (the success box is recorded) and
    // reads the file back.
    QImage saveAndReadBack(const QString& path) {
        // The action is triggered from code and not from a menu, so its enabled state is checked
        // separately: that is what shows a user could have reached Save.
        EXPECT_TRUE(window->form()->act_save->isEnabled());
        window->form()->act_save->trigger();
        return QImage(path);
    }
    Widget_Imgproc_SideBar* sideBar() const { return window->sideBar(); }
    template <typename T>
    T* sideBarChild(const char* name) const {
        // The name and the type must both match the widget in the form. Otherwise findChild gives
        // null, and the callers use the result directly.
        return sideBar()->findChild<T*>(name);
    }
};

// ---- rotations ----

TEST_F(ImageOpsFixture, RotationsTurnThePageMarkItAndSaveItTurned) {
    // A page of 60 x 80 has its mark at (0, 0). A left turn takes it to the bottom left of an 80 x
    // 60 page, (0, 59); a right turn to the top right, (79, 0); a half turn to (59, 79). Quarter
    // turns also swap the resolution from 100 x 200 to 200 x 100.
    struct Case {
        const char* name;
        // A pointer to a member of the form, so that a row can name its action; it is applied to
        // the window's own form when the case runs.
        QAction* Ui::MainWindow::*action;
        QSize size;
        QPoint markAt; // where the top-left mark lands
        QSize dpi;
    } cases[] = {
        {"left", &Ui::MainWindow::act_90Left, {80, 60}, {0, 59}, {200, 100}},
        {"right", &Ui::MainWindow::act_90Right, {80, 60}, {79, 0}, {200, 100}},
        {"half", &Ui::MainWindow::act_180, {60, 80}, {59, 79}, {100, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = openPage(QString::fromLatin1(c.name) + ".png");
        ASSERT_FALSE(window->isPageModified());
        (window->form()->*c.action)->trigger();
        EXPECT_TRUE(window->isPageModified());
        EXPECT_EQ(shownSize(), c.size);
        EXPECT_EQ(shownPixel(c.markAt.x(), c.markAt.y()), kMarker);
        uint32_t x = 0, y = 0;
        // The resolution is read from the window's page, while the size and the mark above come
        // from what the viewer draws, so both have to have followed the turn.
        VLBase_GetImageDpi(window->shownImage(), &x, &y);
        EXPECT_EQ(QSize(int(x), int(y)), c.dpi);

        const QImage saved = saveAndReadBack(path);
        EXPECT_FALSE(window->isPageModified());
        EXPECT_EQ(saved.size(), c.size);
        EXPECT_EQ(saved.pixel(c.markAt), kMarker);
        // Closes the saved page so that the next case starts with an empty list.
        window->form()->act_closeAll->trigger();
    }
}

TEST_F(ImageOpsFixture, RotationWithAutoSaveWritesTheFileAtOnce) {
    const QString path = openPage("auto.png");
    window->form()->act_autoSave->trigger();
    // The fallback is false, so this passes just when the action has really stored the setting.
    ASSERT_TRUE(getCfgBool("save", "autoSave", false));
    window->form()->act_90Right->trigger();
    EXPECT_FALSE(window->isPageModified());
    // Read from disk without a Save command in between, so the turn can have reached the file
    // through auto-save alone.
    EXPECT_EQ(QImage(path).size(), QSize(80, 60));
    EXPECT_TRUE(prompts.shown.empty()) << "auto-save says nothing";
}

// The user's page reached through a symbolic link, and a page with a second name (a hard link), each
// opened, turned and saved with Save and with auto-save: the file the link leads to takes the turn
// and the link stays a link; the file with two names is not split from its second name: Save says
// why, and both names keep their bytes.
TEST_F(ImageOpsFixture, SavingThroughALinkWritesItsFileAndAFileWithTwoNamesIsRefused) {
    // An unreadable file gives an empty array, which would differ from the bytes of a page written
    // earlier.
    auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ASSERT_TRUE(QDir().mkpath(folder + "/real"));
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "auto-save" : "Save");
        const QString tag = automatic ? "auto" : "save";
        const QString target = writePage("real/target-" + tag + ".png");
        const QString link = folder + "/link-" + tag + ".png";
        // The link's target is relative and is resolved from the folder the link lies in, so the
        // saving code can't simply take the stored text as a path.
        ASSERT_EQ(::symlink(("real/target-" + tag + ".png").toUtf8().constData(), link.toUtf8().constData()),
                  0);
        const QString shared = writePage("shared-" + tag + ".png");
        const QString secondName = folder + "/second-name-" + tag + ".png";
        ASSERT_EQ(::link(shared.toUtf8().constData(), secondName.toUtf8().constData()), 0);
        const QByteArray sharedBefore = bytesOf(shared);
        // The action toggles, so it is triggered only if its state differs from the wanted one:
        // not in the first round, once in the second.
        if (automatic != window->form()->act_autoSave->isChecked()) window->form()->act_autoSave->trigger();
        prompts.shown.clear();

        prompts.openAnswers = QStringList{link};
        window->form()->act_open->trigger();
        window->form()->act_90Right->trigger();
        if (!automatic) window->form()->act_save->trigger();
        EXPECT_FALSE(window->isPageModified());
        // Read through the target's own path. Had the save replaced the link with a new file, the
        // target would still be 60 x 80.
        EXPECT_EQ(QImage(target).size(), QSize(80, 60));
        EXPECT_EQ(QImage(target).pixel(79, 0), kMarker);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        // Qt gives the target as an absolute path, so it equals the full path even though the link
        // was made with a relative one.
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
        if (!automatic) {
            ASSERT_EQ(prompts.shown.size(), 1u);
            EXPECT_EQ(prompts.shown[0].text, "save succeed");
        }
        prompts.shown.clear();

        prompts.openAnswers = QStringList{shared};
        window->form()->act_open->trigger();
        window->form()->act_90Right->trigger();
        if (!automatic) window->form()->act_save->trigger();
        EXPECT_TRUE(window->isPageModified()) << "the turn stays in the viewer, unsaved";
        // One box in both rounds: auto-save is silent when it succeeds but must report a failure.
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].icon, QMessageBox::Critical);
        EXPECT_EQ(prompts.shown[0].text.toStdString(),
                  ("save image doc failed: " + shared +
                   " has other names (hard links), which would keep the old content")
                      .toStdString());
        EXPECT_EQ(bytesOf(shared), sharedBefore);
        // The second name is read as well, because replacing the file under the first name would
        // leave the old content here and part the two.
        EXPECT_EQ(bytesOf(secondName), sharedBefore);
        // The refused turn is still unsaved, so closing asks about it; No drops it and leaves
        // nothing open for the next round.
        prompts.buttonAnswers = {QMessageBox::No};
        window->form()->act_closeAll->trigger();
    }
    window->form()->act_autoSave->trigger(); // off again, as the stored setting the next tests read
    // The listing is sorted by name, which puts auto before save. Hidden files are included
    // because a temporary file may have a name that starts with a dot.
    EXPECT_EQ(QDir(folder + "/real").entryList(QDir::Files | QDir::Hidden),
              (QStringList{"target-auto.png", "target-save.png"}))
        << "no temporary file is left beside the files";
}

TEST_F(ImageOpsFixture, RotationWithoutAPageDoesNothing) {
    window->form()->act_90Left->trigger();
    window->form()->act_imageEdit->trigger();
    window->form()->act_autoCrop->trigger();
    window->form()->act_imageInfo->trigger();
    window->form()->act_multiRotate->trigger();
    EXPECT_FALSE(window->isPageModified());
    // No dialog was even asked for, so the commands stop before that point and don't open one with
    // nothing in it.
    EXPECT_TRUE(dialogClasses.empty());
    EXPECT_TRUE(prompts.shown.empty());
}

// ---- side bar ----

TEST_F(ImageOpsFixture, SideBarPreviewsWithoutMarkingAndOkMarksAndSaves) {
    const QString path = openPage("bar.png");
    // Setting the value from code sends the same change signal as typing it, so the preview
    // follows without a further step.
    sideBarChild<QSpinBox>("spin_brightness")->setValue(100);
    EXPECT_FALSE(window->isPageModified()) << "a preview changes nothing yet";
    // The middle of the page, (30, 40), lies outside the 10 x 10 mark and shows plain paper. Only
    // the direction of the change is checked, not how strong it is.
    EXPECT_GT(qRed(shownPixel(30, 40)), qRed(kPaper));
    QPushButton* ok = sideBarChild<QPushButton>("pbtn_ok");
    EXPECT_TRUE(ok->isEnabled()) << "single-page file";
    EXPECT_FALSE(window->form()->act_adjust->isEnabled()) << "no dialog while the side bar previews";

    ok->click();
    // Ok by itself only marks the page; the file changes with the Save command below.
    EXPECT_TRUE(window->isPageModified());
    EXPECT_TRUE(window->form()->act_adjust->isEnabled());
    EXPECT_GT(qRed(saveAndReadBack(path).pixel(30, 40)), qRed(kPaper));
}

TEST_F(ImageOpsFixture, SideBarCancelRestoresThePageButKeepsAnEarlierMark) {
    openPage("cancel.png");
    window->form()->act_90Left->trigger();
    ASSERT_TRUE(window->isPageModified());
    sideBarChild<QSpinBox>("spin_brightness")->setValue(-100);
    // The side bar starts from the turned page, never from the page as loaded.
    EXPECT_EQ(shownSize(), QSize(80, 60));
    // On the turned page of 80 x 60 the middle is (40, 30), so this samples paper again.
    EXPECT_LT(qGreen(shownPixel(40, 30)), qGreen(kPaper));

    sideBarChild<QPushButton>("pbtn_cancel")->click();
    EXPECT_EQ(shownSize(), QSize(80, 60));
    EXPECT_EQ(shownPixel(40, 30), kPaper);
    // With the mark at the bottom left, Cancel has gone back to the turned page and not to the one
    // in the file.
    EXPECT_EQ(shownPixel(0, 59), kMarker);
    EXPECT_TRUE(window->isPageModified()) << "the turn is still unsaved";
}

TEST_F(ImageOpsFixture, SideBarEnhanceTextLeavesOnlyBlackAndWhite) {
    openPage("enhance.png");
    sideBarChild<QCheckBox>("checkBox_enhanceText")->setChecked(true);
    // One point lies in the red mark and one on the grey paper. Neither colour is black or white
    // to begin with, so the result can only come from the option.
    for (QPoint at : {QPoint(5, 5), QPoint(30, 40)}) {
        const QRgb colour = shownPixel(at.x(), at.y());
        EXPECT_TRUE(colour == 0xff000000 || colour == 0xffffffff) << std::hex << colour;
    }
}

// Clicks the side-bar button and waits until the bar and the button have ended their slide.
void slideSideBar(MainWindow* window, QWidget* bar) {
    // The spies are set up before the click, so that the end of a short slide can't be missed. One
    // is needed for the bar and one for the button, as each has its own animation.
    std::vector<std::unique_ptr<QSignalSpy>> slides;
    for (QPropertyAnimation* animation : window->findChildren<QPropertyAnimation*>())
        if (animation->targetObject() == bar || animation->targetObject() == window->sideBarButton())
            slides.push_back(std::make_unique<QSignalSpy>(animation, &QAbstractAnimation::finished));
    ASSERT_EQ(slides.size(), 2u);
    window->sideBarButton()->click();
    for (const auto& slide : slides) {
        // While one slide is awaited the other may end too. Its spy then already holds the signal,
        // and a wait would look for a second one and run into the time limit.
        if (slide->isEmpty()) {
            EXPECT_TRUE(slide->wait(30000)) << "the slide never ended";
        }
    }
}

TEST_F(ImageOpsFixture, SideBarStaysAtTheRightEdgeWhenTheWindowResizes) {
    window->resize(900, 700);
    window->show();
    Widget_Imgproc_SideBar* bar = sideBar();
    slideSideBar(window.get(), bar);
    window->resize(1000, 800);
    QApplication::processEvents();
    // The window is 1000 x 800: the bar ends at the right edge and is centred on the middle
    // height, 800 / 2 = 400. The button sits directly to its left.
    EXPECT_EQ(bar->pos(), QPoint(1000 - bar->width(), 400 - bar->height() / 2));
    QPushButton* button = window->sideBarButton();
    EXPECT_EQ(button->pos(), QPoint(1000 - bar->width() - button->width(), 400 - button->height() / 2));

    // The second click slides the bar out again; the resize that follows must move it with the
    // edge without bringing it back into view.
    slideSideBar(window.get(), bar);
    window->resize(800, 600);
    QApplication::processEvents();
    EXPECT_EQ(bar->x(), 800) << "slid out: just beyond the right edge";
    EXPECT_EQ(button->x(), 800 - button->width());
    window->hide();
}

// ---- adjust dialog ----

TEST_F(ImageOpsFixture, AdjustDialogPreviewThenCancelRestoresThePageUnmarked) {
    openPage("adjust-cancel.png");
    QRgb during = 0;
    // Runs in place of the dialog's own loop, while the dialog and its preview still exist. That
    // is the one moment at which the viewer can be sampled with the preview on show.
    onDialog = [&](QDialog* dialog) {
        auto* adjust = qobject_cast<Dialog_ImgProc_Adjust*>(dialog);
        EXPECT_NE(adjust, nullptr);
        // The expectation above doesn't stop the test, and an assertion can't be used in a lambda
        // that returns a value, so a wrong dialog is left here before it is used.
        if (!adjust) return int(QDialog::Rejected);
        // Ticked before the brightness changes, so that the change below reaches the viewer.
        adjust->findChild<QCheckBox*>("cbtn_applyImg")->setChecked(true);
        adjust->controls()->setBrightness(120);
        during = shownPixel(30, 40);
        return int(QDialog::Rejected);
    };
    window->form()->act_adjust->trigger();
    EXPECT_GT(qRed(during), qRed(kPaper)) << "the viewer showed the preview";
    // Back to the exact paper colour, not just close to it: the page itself is shown again, not a
    // preview turned back.
    EXPECT_EQ(shownPixel(30, 40), kPaper);
    EXPECT_FALSE(window->isPageModified());
}

TEST_F(ImageOpsFixture, AdjustDialogAcceptedKeepsTheResolutionMarksAndSaves) {
    const QString path = openPage("adjust-ok.png");
    onDialog = [&](QDialog* dialog) {
        static_cast<Dialog_ImgProc_Adjust*>(dialog)->controls()->setBrightness(-120);
        return int(QDialog::Accepted);
    };
    window->form()->act_adjust->trigger();
    EXPECT_TRUE(window->isPageModified());
    EXPECT_LT(qRed(shownPixel(30, 40)), qRed(kPaper));
    uint32_t x = 0, y = 0;
    VLBase_GetImageDpi(window->shownImage(), &x, &y);
    // The adjusted picture must have taken over the page's uneven resolution, horizontal and
    // vertical each in its place.
    EXPECT_EQ(x, 100u);
    EXPECT_EQ(y, 200u);
    EXPECT_LT(qRed(saveAndReadBack(path).pixel(30, 40)), qRed(kPaper));
}

// ---- automatic crop ----

struct CropCase {
    const char* name;
    bool accepted;
    bool crop, deskew, fillBlank;
    bool changes;
};

TEST_F(ImageOpsFixture, AutoCropCutsTheDarkFrameOnlyWhenAskedFor) {
    // The rejected row has crop switched on, so nothing but the rejection keeps the page as it is;
    // the row with nothing on is accepted, so nothing but the empty choice does.
    const CropCase cases[] = {
        {"crop", true, true, false, false, true},
        {"nothing-on", true, false, false, false, false},
        {"rejected", false, true, false, false, false},
    };
    for (const CropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A white sheet on a black scanner lid: 200 x 160, the sheet at 40..159 x 30..129.
        QImage page(200, 160, QImage::Format_RGB888);
        page.fill(Qt::black);
        for (int y = 30; y < 130; ++y)
            for (int x = 40; x < 160; ++x)
                page.setPixel(x, y, 0xffffffff);
        const QString path = folder + "/" + c.name + ".png";
        page.save(path);
        prompts.openAnswers = QStringList{path};
        window->form()->act_open->trigger();

        onDialog = [&](QDialog* dialog) {
            auto* options = static_cast<Dialog_ImgProc_AutoCrop*>(dialog);
            // The choices are written straight into the dialog's fields, from which the command
            // reads them once the dialog has been accepted.
            options->crop = c.crop;
            options->deskew = c.deskew;
            options->fillBlank = c.fillBlank;
            options->useAdvancedParam = false;
            return int(c.accepted ? QDialog::Accepted : QDialog::Rejected);
        };
        window->form()->act_autoCrop->trigger();
        EXPECT_EQ(window->isPageModified(), c.changes);
        const QSize size = shownSize();
        if (c.changes) {
            // The sheet is 120 x 100. The crop may cut up to 20 pixels into it in each direction
            // but must not leave more than the sheet, hence 100 to 120 wide and 80 to 100 high.
            EXPECT_LE(size.width(), 120);
            EXPECT_GE(size.width(), 100);
            EXPECT_LE(size.height(), 100);
            EXPECT_GE(size.height(), 80);
            EXPECT_EQ(shownPixel(0, 0), 0xffffffff) << "only the sheet is left";
            EXPECT_EQ(saveAndReadBack(path).size(), size);
        } else {
            EXPECT_EQ(size, QSize(200, 160));
        }
        window->form()->act_closeAll->trigger();
    }
}

// ---- annotation editor ----

VLImage pageOfType(uint32_t type) {
    // 60 x 80 page of the given type: white with a black 10 x 10 square at the top left.
    VLImage image = nullptr;
    // The image is made in the wanted type and filled by a copy from a 24-bit picture, so the
    // library does the conversion and no type needs drawing code of its own.
    VLBase_CreateImage(60, 80, type, VLBASE_IMGORIGIN_TOP, &image);
    QImage picture(60, 80, QImage::Format_RGB888);
    picture.fill(Qt::white);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            picture.setPixel(x, y, 0xff000000);
    // Describes the memory of the Qt picture, including its real row length, which Qt may pad.
    const VLImageInfo info{60, 80, VLBASE_IMGTYPE_RGB, uint32_t(picture.bytesPerLine()),
                           VLBASE_IMGORIGIN_TOP};
    VLImage source = nullptr;
    VLBase_CreateImageWithData(picture.bits(), &info, &source);
    VLBase_CopyImage(source, image);
    // Destroyed while the Qt picture, whose memory it was made from, is still alive. The other
    // image is returned as a raw handle, and the caller has to destroy it.
    VLBase_DestroyImage(source);
    VLBase_SetImageDpi(image, 150, 150);
    return image;
}

TEST_F(ImageOpsFixture, EditorDrawsOnEveryPageTypeAndKeepsTheRest) {
    // Counting through the types relies on their values being consecutive from binary to RGBA.
    for (uint32_t type = VLBASE_IMGTYPE_BINARY; type <= VLBASE_IMGTYPE_RGBA; ++type) {
        SCOPED_TRACE(type);
        // A TIFF keeps the page's type and resolution.
        const QString path = folder + QStringLiteral("/edit-%1.tif").arg(type);
        VLImage page = pageOfType(type);
        ASSERT_EQ(saveOrOcrImage(page, nullptr, false, path.toUtf8().constData()), 0);
        VLBase_DestroyImage(page);
        prompts.openAnswers = QStringList{path};
        window->form()->act_open->trigger();

        onDialog = [](QDialog* dialog) {
            auto* editor = static_cast<Dialog_ImageEditor*>(dialog);
            // Covers 30..39 x 40..49, so (35, 45) falls inside it, (5, 5) in the square the page
            // already had, and (50, 70) on untouched white. Without a pen no outline spreads past
            // those edges. Black on white can be kept exactly by every type, binary included.
            editor->graphicsScene()->addRect(QRectF(30, 40, 10, 10), QPen(Qt::NoPen), QBrush(Qt::black));
            return int(QDialog::Accepted);
        };
        window->form()->act_imageEdit->trigger();
        ASSERT_EQ(dialogClasses.back(), "Dialog_ImageEditor");
        EXPECT_TRUE(window->isPageModified());
        EXPECT_EQ(shownSize(), QSize(60, 80));
        EXPECT_EQ(shownPixel(35, 45), 0xff000000u) << "drawn";
        EXPECT_EQ(shownPixel(5, 5), 0xff000000u) << "kept";
        EXPECT_EQ(shownPixel(50, 70), 0xffffffffu) << "kept";
        uint32_t x = 0, y = 0;
        VLBase_GetImageDpi(window->shownImage(), &x, &y);
        EXPECT_EQ(x, 150u);

        EXPECT_TRUE(window->form()->act_save->isEnabled());
        window->form()->act_save->trigger();
        // The file is read again from disk, so the pixels below are those that were saved, not
        // those still in the viewer.
        const vl::ImagePtr saved = loadFilePage(path, 0);
        QRgb colour = 0;
        EXPECT_TRUE(readVLImagePixel(saved.get(), 35, 45, &colour));
        EXPECT_EQ(colour, 0xff000000u);
        EXPECT_TRUE(readVLImagePixel(saved.get(), 50, 70, &colour));
        EXPECT_EQ(colour, 0xffffffffu);
        window->form()->act_closeAll->trigger();
    }
}

TEST_F(ImageOpsFixture, EditorCancelledChangesNothing) {
    openPage("edit-cancel.png");
    onDialog = [](QDialog* dialog) {
        // Something is really drawn before the rejection, so an unchanged page shows that the
        // drawing was thrown away.
        static_cast<Dialog_ImageEditor*>(dialog)->graphicsScene()->addRect(QRectF(30, 40, 10, 10), QPen(),
                                                                           QBrush(Qt::black));
        return int(QDialog::Rejected);
    };
    window->form()->act_imageEdit->trigger();
    EXPECT_FALSE(window->isPageModified());
    EXPECT_EQ(shownPixel(35, 45), kPaper);
}

// ---- rotating files ----

TEST_F(ImageOpsFixture, MultiRotateTurnsTheEvenFilesOnDiskAndReportsSuccess) {
    QStringList paths;
    for (int i = 1; i <= 5; ++i)
        paths << writePage(QStringLiteral("multi-%1.png").arg(i));
    prompts.openAnswers = paths;
    window->form()->act_open->trigger();

    // Two dialogs pass through here: the choice is filled in and accepted, while the progress
    // dialog is really run, because the files are turned while it runs.
    onDialog = [](QDialog* dialog) {
        if (auto* choice = qobject_cast<Dialog_MultiRotate*>(dialog)) {
            choice->pageType = 3; // even pages
            choice->rotateType = 0;
            return int(QDialog::Accepted);
        }
        return dialog->exec();
    };
    window->form()->act_multiRotate->trigger();
    ASSERT_EQ(dialogClasses, (std::vector<QString>{"Dialog_MultiRotate", "Dialog_MultiRotateImageFile"}));
    for (int i = 0; i < 5; ++i) {
        // The loop counts from 0 and pages from 1: i = 1 and i = 3 are the second and fourth
        // files, the even ones.
        const bool even = i % 2 == 1;
        EXPECT_EQ(QImage(paths[i]).size(), even ? QSize(80, 60) : QSize(60, 80)) << paths[i].toStdString();
    }
    // One message for the whole run, not one for each file.
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "operation success");
    EXPECT_FALSE(window->isPageModified()) << "the viewer is not touched";
}

// Files left as they are (documents, files of several pages) are named in the order of the page
// list, which the user may have changed, whatever their names.
TEST_F(ImageOpsFixture, MultiRotateNamesTheFilesLeftAsTheyAreInListOrder) {
    auto writeDocument = [this](const QString& name, int pages) {
        const QString path = folder + "/" + name;
        QFile::remove(path);
        VLImgFmtWriter writer = nullptr;
        EXPECT_EQ(VLImgFmt_OpenImageWriter(path.toUtf8().constData(), name.endsWith(".pdf") ? 7 : 4, &writer),
                  0);
        // A writer that failed to open has been reported but doesn't stop the helper, so the loop
        // and the close below are skipped for it.
        for (int i = 0; i < pages && writer; ++i) {
            VLImage page = nullptr;
            EXPECT_EQ(VLBase_CreateImage(40, 50, 2, 1, &page), 0);
            EXPECT_EQ(VLImgFmt_SaveImageToWriter(writer, page, nullptr), 0);
            VLBase_DestroyImage(page);
        }
        if (writer) {
            EXPECT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
        }
        return path;
    };
    // Opened in the order z, m, a, c, which is neither rising nor falling by name, so a report
    // sorted by name would be noticed.
    const QString zDoc = writeDocument("z.pdf", 1);
    const QString mPage = writePage("m.png");
    const QString aPages = writeDocument("a.tif", 3);
    const QString cDoc = writeDocument("c.pdf", 2);
    prompts.openAnswers = QStringList{zDoc, mPage, aPages, cDoc};
    window->form()->act_open->trigger();
    ASSERT_EQ(window->pages().fileNames(), (QStringList{zDoc, mPage, aPages, cDoc}));

    onDialog = [](QDialog* dialog) {
        if (auto* choice = qobject_cast<Dialog_MultiRotate*>(dialog)) {
            choice->pageType = 4; // all pages
            choice->rotateType = 1;
            return int(QDialog::Accepted);
        }
        return dialog->exec();
    };
    window->form()->act_multiRotate->trigger();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text.toStdString(),
              QStringLiteral("1 of 4 files rotated\nNot rotated:\n%1: a document (PDF, OFD)\n%2: a file of "
                             "several pages\n%3: a document (PDF, OFD)")
                  .arg(zDoc, aPages, cDoc)
                  .toStdString());
}

// The shown page carries an unsaved quarter turn when the file under it is turned by half: the edit is
// saved first (Yes) or dropped (No), the file is then turned and shown as it is on disk, so that no
// later save can undo the turn; an edit that cannot be saved (a cache page whose save-as is
// cancelled) keeps the file as it was and the edit in the viewer.
TEST_F(ImageOpsFixture, MultiRotateOfTheEditedShownFileSavesOrDropsTheEditFirst) {
    struct Case {
        // Saved: the right turn takes the mark to (79, 0) on an 80 x 60 page, and the half turn
        // takes it on to (0, 59). Dropped: the file gets just the half turn, from (0, 0) to (59,
        // 79) at 60 x 80. Not saved: the file keeps its size and its mark at (0, 0).
        const char* name;
        bool answerYes;
        bool cachePage;
        QSize fileSize;  // the file on disk afterwards
        QPoint fileMark; // where the red mark is in it
        bool turned;     // whether the progress dialog ran
    } cases[] = {
        {"saved", true, false, {80, 60}, {0, 59}, true},
        {"dropped", false, false, {60, 80}, {59, 79}, true},
        {"not saved", true, true, {60, 80}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing comes before the clearing, so that whatever it asks or shows isn't counted for
        // the new case.
        window->form()->act_closeAll->trigger();
        prompts.questions.clear();
        prompts.shown.clear();
        dialogClasses.clear();
        QString path;
        if (c.cachePage) {
            QDir().mkpath(getCachePath());
            // The name is appended without a separator, so the cache path has to end with one. The
            // old file is removed first, because QFile::copy doesn't write over an existing file.
            path = getCachePath() + "0123456789abcdef0123456789abcdef.png";
            QFile::remove(path);
            ASSERT_TRUE(QFile::copy(writePage("cache-source.png"), path));
            prompts.openAnswers = QStringList{path};
            window->form()->act_open->trigger();
        } else {
            path = openPage(QString::fromLatin1(c.name) + ".png");
        }
        // Taken before the edit, as the reference for the case in which the file must stay
        // untouched.
        const std::string before = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
        }();
        window->form()->act_90Right->trigger();
        ASSERT_TRUE(window->isPageModified());

        prompts.buttonAnswers = {c.answerYes ? QMessageBox::Yes : QMessageBox::No};
        onDialog = [](QDialog* dialog) {
            if (auto* choice = qobject_cast<Dialog_MultiRotate*>(dialog)) {
                choice->pageType = 0;   // the current page
                choice->rotateType = 1; // 180
                return int(QDialog::Accepted);
            }
            if (qobject_cast<Dialog_MultiRotateImageFile*>(dialog)) return dialog->exec();
            // Rejecting the save-as means that the edit asked about with Yes still isn't saved,
            // and the command has to notice this and stop.
            return int(QDialog::Rejected); // the save-as dialog of a cache page
        };
        window->form()->act_multiRotate->trigger();
        ASSERT_FALSE(prompts.questions.empty());
        EXPECT_EQ(prompts.questions[0].text, "modified, save it?");
        // When the edit couldn't be saved the progress dialog must not have run at all; otherwise
        // it must have run just once.
        EXPECT_EQ(std::count(dialogClasses.begin(), dialogClasses.end(), "Dialog_MultiRotateImageFile"),
                  c.turned ? 1 : 0);

        const QImage file(path);
        EXPECT_EQ(file.size(), c.fileSize);
        EXPECT_EQ(file.pixel(c.fileMark), kMarker);
        if (c.turned) {
            EXPECT_FALSE(window->isPageModified());
            EXPECT_EQ(shownSize(), c.fileSize) << "the viewer shows the turned file";
            EXPECT_EQ(shownPixel(c.fileMark.x(), c.fileMark.y()), kMarker);
        } else {
            QFile after(path);
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_EQ(after.readAll().toStdString(), before) << "the file is untouched";
            EXPECT_TRUE(window->isPageModified()) << "the edit stays";
            // The viewer keeps the right turn at 80 x 60 while the file is still 60 x 80.
            EXPECT_EQ(shownSize(), QSize(80, 60));
        }
    }
}

// ---- full-screen viewer ----

// Closing the full-screen viewer by the window manager returns to the window with the edited page,
// as Escape does; the program does not end under the user.
TEST_F(ImageOpsFixture, ClosingTheFullScreenViewerByTheWindowManagerReturnsToTheEditedPage) {
    openPage("full.png");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->form()->act_90Right->trigger();
    ASSERT_TRUE(window->isPageModified());
    // In place before the full-screen viewer opens, so it covers both the moment the main window
    // hides and the moment the viewer closes. By default Qt ends the program on this signal.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    window->form()->act_fullscreen->trigger();
    // Turns null by itself when the dialog is deleted, which is what the test waits for below.
    // Triggering the action gives back no pointer, so the dialog is looked up among the top-level
    // widgets.
    QPointer<Dialog_FullScreen> viewer;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* fullScreen = qobject_cast<Dialog_FullScreen*>(widget)) viewer = fullScreen;
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.data()));
    EXPECT_FALSE(window->isVisible());

    QCloseEvent close;
    // The event goes to the native window, the way the platform delivers it, rather than through a
    // call to the dialog's close().
    QApplication::sendEvent(viewer->windowHandle(), &close);
    // The deletion may be put off to the event loop, so the loop is kept running for up to five
    // seconds until the pointer is null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.isNull(); }, 5000));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(lastClosed.count(), 0);
    EXPECT_TRUE(window->isPageModified());
    EXPECT_EQ(shownSize(), QSize(80, 60));
}

// ---- image information ----

QStringList treeValues(QDialog* dialog, int group) {
    // Turns the rows of one group into "name=value" texts. A missing tree or group gives an empty
    // list, which the row counts checked by the callers then catch.
    QStringList values;
    auto* tree = dialog->findChild<QTreeWidget*>("treeWidget");
    if (!tree || group >= tree->topLevelItemCount()) return values;
    QTreeWidgetItem* top = tree->topLevelItem(group);
    for (int i = 0; i < top->childCount(); ++i)
        values << top->child(i)->text(0) + "=" + top->child(i)->text(1);
    return values;
}

TEST_F(ImageOpsFixture, ImageInformationDescribesTheFileAndTheShownPage) {
    const QString path = openPage("info.png");
    QStringList fileRows, imageRows;
    onDialog = [&](QDialog* dialog) {
        // Copied out as text while the dialog exists, because the checks run after the command has
        // ended.
        fileRows = treeValues(dialog, 0);
        imageRows = treeValues(dialog, 1);
        return int(QDialog::Accepted);
    };
    window->form()->act_imageInfo->trigger();
    ASSERT_EQ(dialogClasses, std::vector<QString>{"Dialog_ImageInfo"});
    // Asserted, not merely expected, as the lines below index into the list.
    ASSERT_EQ(fileRows.size(), 6);
    EXPECT_EQ(fileRows[0], "File name=info");
    EXPECT_EQ(fileRows[1], "File path=" + QFileInfo(path).absoluteFilePath());
    const qint64 bytes = QFileInfo(path).size();
    EXPECT_TRUE(fileRows[2].startsWith("File size=")) << fileRows[2].toStdString();
    EXPECT_TRUE(fileRows[2].endsWith(QStringLiteral("(%1)").arg(bytes))) << "small file, no separator";
    ASSERT_EQ(imageRows.size(), 8);
    EXPECT_EQ(imageRows[0], "Format=png");
    EXPECT_EQ(imageRows[1], "Width=60");
    EXPECT_EQ(imageRows[2], "Height=80");
    EXPECT_EQ(imageRows[5], "DPI=100 x 200");
    // 60 pixels at 100 dpi are 0.60 inches or 1.524 cm, and 80 pixels at 200 dpi are 0.40 inches
    // or 1.016 cm. Each side has to be divided by its own resolution.
    EXPECT_EQ(imageRows[6], "Print size=1.52 x 1.02 cm, 0.60 x 0.40 inches");
    EXPECT_EQ(imageRows[7], "Frame=0");
    EXPECT_FALSE(window->isPageModified());
}

TEST_F(ImageOpsFixture, ThirdPageOfATiffWithoutResolution) {
    const QString path = folder + "/three.tif";
    VLImgFmtWriter writer = nullptr;
    ASSERT_EQ(VLImgFmt_OpenImageWriter(path.toUtf8().constData(), 4, &writer), 0);
    for (int i = 0; i < 3; ++i) {
        VLImage page = nullptr;
        ASSERT_EQ(VLBase_CreateImage(40, 50, VLBASE_IMGTYPE_GRAY, VLBASE_IMGORIGIN_TOP, &page), 0);
        VLBase_SetImageDpi(page, 0, 0);
        ASSERT_EQ(VLImgFmt_SaveImageToWriter(writer, page, nullptr), 0);
        VLBase_DestroyImage(page);
    }
    ASSERT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
    prompts.openAnswers = QStringList{path};
    window->form()->act_open->trigger();
    window->form()->act_lastPage->trigger();
    // Pages count from 0, so the last of three is 2; the same number is expected as the frame in
    // the report below.
    ASSERT_EQ(window->currentPage(), 2);

    // A page of a multi-page file is never saved from the viewer, so the side bar offers no Ok.
    sideBarChild<QSpinBox>("spin_brightness")->setValue(50);
    EXPECT_FALSE(sideBarChild<QPushButton>("pbtn_ok")->isEnabled());
    // Ends the preview, so that the report below is asked for with the page itself on show.
    sideBarChild<QPushButton>("pbtn_cancel")->click();

    // A page whose file gives no resolution.
    VLBase_SetImageDpi(window->shownImage(), 0, 0);
    QStringList imageRows;
    onDialog = [&](QDialog* dialog) {
        imageRows = treeValues(dialog, 1);
        return int(QDialog::Accepted);
    };
    window->form()->act_imageInfo->trigger();
    ASSERT_EQ(imageRows.size(), 8);
    EXPECT_EQ(imageRows[0], "Format=tif");
    EXPECT_EQ(imageRows[3], "depth=8");
    EXPECT_EQ(imageRows[7], "Frame=2");
    // With a resolution of zero there is nothing to divide the pixels by, so the print size has to
    // be reported as missing too.
    EXPECT_EQ(imageRows[5], "DPI=Not supported");
    EXPECT_EQ(imageRows[6], "Print size=Not supported");
}

// ---- a page that cannot be shown ----

// The PNG with its header claiming 30000 x 30000 pixels, more than the library reads (CRC-32 of
// the chunk as the PNG format computes it).
QByteArray claimingTooMuch(const QByteArray& png) {
    QByteArray out = png;
    // Finds the chunk's type. The width follows 4 bytes after this position and the height 8 bytes
    // after it, each as four bytes with the highest first.
    const int ihdr = out.indexOf("IHDR");
    // The first pass writes the width and the second the height: 30000 is 0x7530, so the bytes are
    // 00 00 75 30.
    for (int i = 0; i < 8; i += 4) {
        out[ihdr + 4 + i] = 0, out[ihdr + 5 + i] = 0;
        out[ihdr + 6 + i] = char(30000 >> 8), out[ihdr + 7 + i] = char(30000 & 0xFF);
    }
    // The checksum covers the 4 bytes of the type and the 13 of the data, but not the length
    // before them. It has to be renewed, since with the old one the file could be refused as
    // damaged before its size mattered.
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = ihdr; i < ihdr + 4 + 13; ++i) {
        crc ^= uint8_t(out[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    // The checksum follows the data, at 4 + 13 = 17 bytes past the type, with the highest byte
    // first: the shifts are 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i)
        out[ihdr + 17 + i] = char(crc >> (24 - 8 * i));
    return out;
}

// The name serves as the file name too, so its ending decides the format written. The damage is a
// plain function pointer, which a lambda without captures also fits.
struct UnshownCase {
    const char* name;
    QByteArray (*damage)(const QByteArray& png);
};

// GoogleTest finds this by its argument's type and prints the name; without it a failing case
// would be shown as raw bytes.
void PrintTo(const UnshownCase& c, std::ostream* out) {
    *out << c.name;
}

struct UnshownPage : ImageOpsFixture, ::testing::WithParamInterface<UnshownCase> {};

TEST_P(UnshownPage, IsToldInRedInTheStatusBarAndKeepsItsPlaceInTheList) {
    const QString path = writePage(GetParam().name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = GetParam().damage(file.readAll());
    file.close();
    // Opened again with truncation because the damaged content can be shorter than the original,
    // whose tail would otherwise remain.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(damaged);
    file.close();
    prompts.openAnswers = QStringList{path};
    window->form()->act_open->trigger();
    // There is no page at all, not an empty or partial one, yet the file must still be counted in
    // the list below.
    EXPECT_EQ(window->shownImage(), nullptr);
    EXPECT_EQ(window->statusWidget()->statusText().toStdString(),
              "The page cannot be shown: File data error");
    EXPECT_TRUE(window->statusWidget()->statusIsError());
    int listed = 0;
    listed = window->findChild<VLImgThumb*>()->pages().count();
    EXPECT_EQ(listed, 1) << "the page list keeps the file";
}

INSTANTIATE_TEST_SUITE_P(
    Damage, UnshownPage,
    ::testing::Values(UnshownCase{"cut.png", [](const QByteArray& png) { return png.left(png.size() / 2); }},
                      UnshownCase{"large.png", claimingTooMuch}),
    [](const ::testing::TestParamInfo<UnshownCase>& info) {
        // A test name may hold just letters, digits and underscores, so the file name with its dot
        // can't be used; its first letter tells the two cases apart.
        return std::string(info.param.name[0] == 'c' ? "CutShort" : "TooLarge");
    });

} // namespace
