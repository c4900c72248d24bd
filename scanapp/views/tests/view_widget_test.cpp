// The page viewer offscreen: fitting, zoom, turning, busy refusals, input, drops and painting.
#include "VLImageQt.h"
#include "VLImgView.h"
#include "ViewTestSupport.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Drives a VLImgView in an exposed 800 × 600 window and checks its return codes, signals, geometry
// and drawn pixels. Googletest builds a fresh fixture for each test, so zoom, held picture and
// busy state never carry over. A test typically loads a picture, acts through direct calls or
// synthetic input events, then reads pictureRect(), scale(), held() or a QSignalSpy. A spy counts
// from its construction, so its place before or after the load decides whether the load's own
// scaleChanged is counted. The expected coordinates follow from the 800 × 600 size, so changing it
// breaks the worked numbers.
class ViewTest : public testing::Test {
protected:
    void SetUp() override {
        view.resize(800, 600);
        view.show();
        // Waiting for exposure gives the tests a native window, which windowHandle() needs. A
        // fatal failure here makes googletest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        sendEnter(view);
    }

    // The local ImagePtr ends with this helper while the tests go on using the picture, so the
    // view cannot depend on the caller's pointer. A failed ASSERT leaves just this helper, not the
    // calling test.
    void show(int width, int height, uint32_t type = VLBASE_IMGTYPE_RGB) {
        ImagePtr image = makeImage(type, width, height);
        ASSERT_TRUE(image);
        ASSERT_EQ(view.setImage(image.get()), 0);
    }

    // Ignores the result of getImage, so null is what comes back when no picture is held. Callers
    // treat the handle as borrowed and ask again after a turn instead of reusing an earlier one.
    VLImage held() {
        VLImage image = nullptr;
        view.getImage(&image);
        return image;
    }

    VLImgView view;
};

TEST_F(ViewTest, SmallImageIsShownAtRealSizeCentredAndCannotZoomOut) {
    QSignalSpy scales(&view, &VLImgView::scaleChanged);
    show(300, 200);
    // Centring gives left (800 - 300) / 2 = 250 and top (600 - 200) / 2 = 200. A picture smaller
    // than the window is not enlarged to fill it.
    const ScrollRect r = view.pictureRect();
    EXPECT_DOUBLE_EQ(r.left, 250);
    EXPECT_DOUBLE_EQ(r.top, 200);
    ASSERT_EQ(scales.count(), 1);
    EXPECT_DOUBLE_EQ(scales.takeFirst().at(0).toDouble(), 1.0);
    // Reaching the lower limit still answers 0, so success does not mean the scale changed; the
    // silent spy shows that it did not.
    EXPECT_EQ(view.zoomOut(), 0);
    EXPECT_EQ(scales.count(), 0);
    EXPECT_DOUBLE_EQ(view.pictureRect().left, 250);
}

TEST_F(ViewTest, SameSizeImageKeepsZoomAnotherSizeIsFitted) {
    // Fitted at 0.5 and zoomed once to 0.6. Reloading the same size must leave 0.6 alone, while
    // 1200 × 1600 is fitted to the smaller of 800 / 1200 and 600 / 1600, which is 0.375.
    show(1600, 1200);
    ASSERT_EQ(view.zoomIn(), 0);
    const double zoomed = view.scale();
    QSignalSpy scales(&view, &VLImgView::scaleChanged);
    show(1600, 1200);
    EXPECT_DOUBLE_EQ(view.scale(), zoomed);
    EXPECT_EQ(scales.count(), 0);
    show(1200, 1600);
    EXPECT_DOUBLE_EQ(view.scale(), 600.0 / 1600);
    EXPECT_EQ(scales.count(), 1);
}

TEST_F(ViewTest, ZoomInStopsAtTwentyTimesWithoutAnotherSignal) {
    show(30, 20);
    QSignalSpy scales(&view, &VLImgView::scaleChanged);
    // At a factor of 1.2 from scale 1.0, 17 steps pass 20, so 40 calls surely end on the limit.
    // The calls at the limit keep answering 0.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(view.zoomIn(), 0);
    EXPECT_DOUBLE_EQ(view.scale(), 20.0);
    const int emitted = scales.count();
    EXPECT_EQ(view.zoomIn(), 0);
    EXPECT_EQ(scales.count(), emitted);
    ASSERT_EQ(view.fitWndSize(), 0);
    EXPECT_DOUBLE_EQ(view.scale(), 1.0);
}

TEST_F(ViewTest, CtrlAloneZoomsByOnePercentCtrlShiftByTheFactor) {
    show(1000, 500); // fitted at 800 × 400
    // zoomIn and zoomOut take no modifier argument, so the key state must be set up before the
    // call. Sending the keys to the QWindow takes them through Qt's window-system path, which also
    // updates the application's keyboard modifiers.
    QWindow* window = view.windowHandle();
    QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_EQ(view.zoomIn(), 0);
    // One percent is of real size, not of the current size: 0.80 becomes 0.81, so 1000 × 500 is
    // shown at 810 × 405. One percent of the current width would give 808.
    EXPECT_DOUBLE_EQ(view.pictureRect().width(), 810);
    EXPECT_DOUBLE_EQ(view.pictureRect().height(), 405);
    QTest::keyPress(window, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(view.zoomIn(), 0);
    EXPECT_DOUBLE_EQ(view.pictureRect().width(), 810 * 1.2);
    QTest::keyRelease(window, Qt::Key_Shift, Qt::ControlModifier);
    QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
    // With both keys released the plain factor applies again: 972 / 1.2 returns to 810.
    ASSERT_EQ(view.zoomOut(), 0);
    EXPECT_DOUBLE_EQ(view.pictureRect().width(), 810);
}

TEST_F(ViewTest, ZoomAtAPointKeepsThatImagePointUnderIt) {
    show(1600, 1200);          // fitted at one half
    const QPoint at(300, 250); // image pixel (600, 500)
    // The scale goes from 0.5 to 0.6, so pixel (600, 500) lies 360 and 300 from the picture's
    // corner. Keeping it under (300, 250) puts that corner at (-60, -50), which still leaves the
    // window covered.
    ASSERT_EQ(view.zoomIn(&at), 0);
    const ScrollRect r = view.pictureRect();
    EXPECT_DOUBLE_EQ(view.scale(), 0.6);
    EXPECT_NEAR(r.left + 600 * view.scale(), 300, 1e-9);
    EXPECT_NEAR(r.top + 500 * view.scale(), 250, 1e-9);
    // A picture that fits stays centred whatever the anchor.
    show(300, 200);
    ASSERT_EQ(view.zoomIn(&at), 0);
    // At 1.2 the picture is 360 wide, so half of it, 180, lies left of the window's middle at 400.
    EXPECT_DOUBLE_EQ(view.pictureRect().left, 400 - 180);
}

TEST_F(ViewTest, RealSizeAndFitToWidthShowTheBarsTheyNeed) {
    // Must come before the first picture, because the setter answers 1 while one is held.
    ASSERT_EQ(view.setScrollBarEnabled(true), 0);
    show(1000, 2000);
    // Fitted by height, the page is 300 × 600 at scale 0.3, so nothing overflows sideways.
    EXPECT_FALSE(view.hBarShown());
    ASSERT_EQ(view.realSize(), 0);
    EXPECT_DOUBLE_EQ(view.scale(), 1.0);
    EXPECT_TRUE(view.hBarShown());
    EXPECT_TRUE(view.vBarShown());
    ASSERT_EQ(view.fitWndWidth(), 0);
    EXPECT_FALSE(view.hBarShown());
    EXPECT_TRUE(view.vBarShown());
    // The vertical bar takes 10 of the 800 pixels. The scale is then 0.79 and the height 1580,
    // which puts the top at 300 - 790 = -490.
    EXPECT_DOUBLE_EQ(view.pictureRect().width(), 790);
    EXPECT_DOUBLE_EQ(view.pictureRect().top, 300 - 1580 / 2) << "about the centre";
}

TEST_F(ViewTest, Rotate180KeepsZoomQuarterTurnsSwapSizeAndResolution) {
    ImagePtr image = makeImage(VLBASE_IMGTYPE_RGB, 1600, 1200,
                               [](int x, int) { return x < 800 ? qRgb(255, 0, 0) : qRgb(0, 0, 255); });
    // Unequal resolutions make a missing swap visible; with equal values a quarter turn would pass
    // either way.
    VLBase_SetImageDpi(image.get(), 300, 150);
    ASSERT_EQ(view.setImage(image.get()), 0);
    ASSERT_EQ(view.zoomIn(), 0);
    const double zoomed = view.scale();
    QSignalSpy scales(&view, &VLImgView::scaleChanged);
    ASSERT_EQ(view.rotate180(), 0);
    EXPECT_DOUBLE_EQ(view.scale(), zoomed);
    EXPECT_EQ(scales.count(), 0);
    QRgb colour = 0;
    // After half a turn, pixel (0, 0) holds what was at (1599, 1199), in the blue half.
    ASSERT_TRUE(readVLImagePixel(held(), 0, 0, &colour));
    EXPECT_EQ(colour, qRgb(0, 0, 255)) << "turned in place";

    ASSERT_EQ(view.rotateLeft(), 0);
    EXPECT_EQ(scales.count(), 1);
    VLImageInfo info{};
    VLBase_GetImageInfo(held(), &info);
    EXPECT_EQ(info.width, 1200u);
    EXPECT_EQ(info.height, 1600u);
    uint32_t xDpi = 0, yDpi = 0;
    VLBase_GetImageDpi(held(), &xDpi, &yDpi);
    EXPECT_EQ(xDpi, 150u);
    EXPECT_EQ(yDpi, 300u);
    EXPECT_DOUBLE_EQ(view.scale(), 600.0 / 1600) << "fitted again";
    ASSERT_EQ(view.rotateRight(), 0);
    VLBase_GetImageDpi(held(), &xDpi, &yDpi);
    EXPECT_EQ(xDpi, 300u);
    EXPECT_EQ(yDpi, 150u);
    // The left and right turns cancel out, so the half turn made earlier is what remains and the
    // corner is still blue.
    ASSERT_TRUE(readVLImagePixel(held(), 0, 0, &colour));
    EXPECT_EQ(colour, qRgb(0, 0, 255));
}

TEST_F(ViewTest, TurnedPageIsDrawnTurnedAtAnyZoom) {
    // Drawn smaller than real size (from a scaled copy) and at real size: both show the turn.
    ImagePtr image = makeImage(VLBASE_IMGTYPE_RGB, 1600, 1200,
                               [](int x, int) { return x < 800 ? qRgb(255, 0, 0) : qRgb(0, 0, 255); });
    ASSERT_EQ(view.setImage(image.get()), 0);
    // Round 0 draws at 0.5 and round 1 at 1.0, set by realSize at the end of the first pass. The
    // second rotate180 restores red on the left for the next round.
    for (int round = 0; round < 2; ++round) {
        const ScrollRect r = view.pictureRect();
        // At real size the picture starts at -400, so the left edge is clamped to 0 and x 5 shows
        // column 405, still in the red half. Half a turn brings column 1194 there, which is blue.
        const QPoint leftSide(std::max(int(r.left), 0) + 5, 300);
        EXPECT_EQ(view.grab().toImage().pixel(leftSide), qRgb(255, 0, 0));
        ASSERT_EQ(view.rotate180(), 0);
        EXPECT_EQ(view.grab().toImage().pixel(leftSide), qRgb(0, 0, 255));
        ASSERT_EQ(view.rotate180(), 0);
        ASSERT_EQ(view.realSize(), 0);
    }
}

TEST_F(ViewTest, FailedQuarterTurnKeepsTheOldPage) {
    show(400, 300);
    VLImage before = held();
    // A region of interest on the held page makes the turn refuse the full-size target.
    const VLImageRoi roi{0, 0, 10, 10};
    ASSERT_EQ(VLBase_SetImageROI(before, &roi), 0);
    QSignalSpy scales(&view, &VLImgView::scaleChanged);
    EXPECT_NE(view.rotateLeft(), 0);
    // A refused turn must leave the very same handle in place, with its size, zoom and drawing
    // unchanged and no signal sent.
    EXPECT_EQ(held(), before);
    VLImageInfo info{};
    VLBase_GetImageInfo(held(), &info);
    EXPECT_EQ(info.width, 400u);
    EXPECT_EQ(scales.count(), 0);
    EXPECT_DOUBLE_EQ(view.pictureRect().width(), 400) << "still shown";
}

TEST_F(ViewTest, WithoutAnImageOperationsAreRefused) {
    using Operation = std::function<int()>;
    const Operation operations[] = {[&] { return view.fitWndSize(); },  [&] { return view.fitWndWidth(); },
                                    [&] { return view.realSize(); },    [&] { return view.zoomIn(); },
                                    [&] { return view.zoomOut(); },     [&] { return view.rotateLeft(); },
                                    [&] { return view.rotateRight(); }, [&] { return view.rotate180(); }};
    // Code 1 means refused in the present state, while 3 below means a bad argument. Callers can
    // tell the two apart even when no picture is held.
    for (const Operation& operation : operations)
        EXPECT_EQ(operation(), 1);
    EXPECT_EQ(view.setImage(nullptr), 3);
    EXPECT_EQ(view.getImage(nullptr), 3);
    EXPECT_EQ(held(), nullptr);
}

TEST_F(ViewTest, PanningRefusesOperationsButTakesANewImage) {
    show(1600, 1200);
    // Zoomed to 960 × 720 so that the picture has room to move: left starts at -80 and a drag of
    // 20 takes it to -60.
    ASSERT_EQ(view.zoomIn(), 0);
    sendPress(view, QPoint(400, 300));
    ASSERT_TRUE(view.isPanning());
    EXPECT_EQ(view.zoomIn(), 1);
    EXPECT_EQ(view.fitWndSize(), 1);
    EXPECT_EQ(view.rotateLeft(), 1);
    EXPECT_EQ(view.setColorInfoEnabled(true), 1);
    const double left = view.pictureRect().left;
    sendMove(view, QPoint(420, 310), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view.pictureRect().left, left + 20) << "the picture follows the mouse";
    // Loading ends the pan by itself, so the later release arrives with no pan in progress and
    // must do no harm.
    show(300, 200);
    EXPECT_FALSE(view.isPanning());
    sendRelease(view, QPoint(420, 310));
    EXPECT_EQ(view.zoomIn(), 0);
}

TEST_F(ViewTest, LookSettersWorkOnlyBeforeTheFirstImage) {
    // The values 9 and 21 for the bar size and 7 and 65 for the slider length are refused with 3,
    // while 20 is accepted as a bar size.
    EXPECT_EQ(view.setScrollSize(9), 3);
    EXPECT_EQ(view.setScrollSize(21), 3);
    EXPECT_EQ(view.setMinScrollSliderLength(7), 3);
    EXPECT_EQ(view.setMinScrollSliderLength(65), 3);
    EXPECT_EQ(view.setScrollSize(20), 0);
    show(300, 200);
    EXPECT_EQ(view.setScrollSize(16), 1);
    EXPECT_EQ(view.setScrollSize(9), 3) << "range first";
    EXPECT_EQ(view.setScrollBarEnabled(true), 1);
    EXPECT_EQ(view.setNullScrollImage(nullptr), 1);
    // The lock follows the held picture rather than the view's age: once cleared, the look can be
    // set again.
    ASSERT_EQ(view.clearImage(), 0);
    EXPECT_EQ(view.setScrollSize(16), 0);
}

TEST_F(ViewTest, MouseOverTheBarsReportsNoPixel) {
    ASSERT_EQ(view.setScrollBarEnabled(true), 0);
    show(3000, 3000);
    ASSERT_EQ(view.realSize(), 0);
    const ScrollRect r = view.pictureRect();
    QSignalSpy positions(&view, &VLImgView::mousePos);
    sendMove(view, QPoint(10, 10));
    ASSERT_EQ(positions.count(), 1);
    EXPECT_EQ(positions.at(0).at(0).toInt(), int(10 - r.left));
    EXPECT_EQ(positions.at(0).at(1).toInt(), int(10 - r.top));
    // At y 595 the point is in the bottom 10 pixels, on the track of the horizontal bar. The
    // signal is still sent, with 0, 0 in place of a picture position.
    sendMove(view, QPoint(30, 595));
    ASSERT_EQ(positions.count(), 2);
    EXPECT_EQ(positions.at(1).at(0).toInt(), 0);
    EXPECT_EQ(positions.at(1).at(1).toInt(), 0);
    EXPECT_EQ(view.hoveredPart(), int(kHTrack));
}

TEST_F(ViewTest, ArrowButtonsScrollATenthOnlyWhenReleasedWhereTheyWerePressed) {
    ASSERT_EQ(view.setScrollBarEnabled(true), 0);
    show(3000, 3000);
    ASSERT_EQ(view.realSize(), 0);
    // The view is not resized in this test, so the button positions taken here stay valid after
    // scrolling.
    const ScrollBarFrame frame = view.barFrame();
    const QPoint left = view.scrollBars().leftButtonRect(frame).center();
    const QPoint right = view.scrollBars().rightButtonRect(frame).center();
    const double start = view.pictureRect().left;
    sendPress(view, left);
    EXPECT_TRUE(view.isBusy());
    sendRelease(view, right);
    EXPECT_DOUBLE_EQ(view.pictureRect().left, start) << "released over another button";
    sendPress(view, right);
    sendRelease(view, right);
    // A tenth of the 3000-pixel picture is 300. The right arrow moves the window's view right, so
    // the picture's left edge goes down.
    EXPECT_DOUBLE_EQ(view.pictureRect().left, start - 300);
    sendPress(view, left);
    sendRelease(view, left);
    EXPECT_DOUBLE_EQ(view.pictureRect().left, start);
}

TEST_F(ViewTest, SliderDragMovesThePictureByTheTrackRatio) {
    ASSERT_EQ(view.setScrollBarEnabled(true), 0);
    show(3000, 3000);
    ASSERT_EQ(view.realSize(), 0);
    const QPoint slider = view.scrollBars().hSliderRect(view.barFrame()).center();
    const double start = view.pictureRect().left;
    sendPress(view, slider);
    sendMove(view, slider + QPoint(10, 0), Qt::LeftButton);
    // The 3000 picture pixels are spread over 800 - 30 = 770 track pixels, so a 10-pixel drag
    // moves the picture about 38.96 pixels the other way.
    EXPECT_NEAR(view.pictureRect().left, start - 10.0 * 3000 / (800 - 30), 1e-9);
    sendRelease(view, slider + QPoint(10, 0));
    EXPECT_FALSE(view.isBusy());
}

TEST_F(ViewTest, WheelScrollsOverBarsOnlyRedrawsOverTheCornerAndZoomsElsewhere) {
    ASSERT_EQ(view.setScrollBarEnabled(true), 0);
    show(3000, 3000);
    ASSERT_EQ(view.realSize(), 0);
    const ScrollRect before = view.pictureRect();
    sendWheel(view, view.scrollBars().cornerRect(view.barFrame()).center(), 120);
    EXPECT_DOUBLE_EQ(view.pictureRect().left, before.left);
    EXPECT_DOUBLE_EQ(view.pictureRect().top, before.top);
    // A negative wheel step scrolls right over the horizontal bar and down over the vertical one,
    // by the same tenth of 3000 as an arrow button; over the picture it zooms out by 1.2.
    sendWheel(view, QPoint(300, 595), -120);
    EXPECT_DOUBLE_EQ(view.pictureRect().left, before.left - 300);
    sendWheel(view, QPoint(795, 300), -120);
    EXPECT_DOUBLE_EQ(view.pictureRect().top, before.top - 300);
    sendWheel(view, QPoint(300, 300), -120);
    EXPECT_DOUBLE_EQ(view.scale(), 1 / 1.2);
}

TEST_F(ViewTest, ResizeReturnsAZoomedPictureToTheFit) {
    show(1600, 1200);
    ASSERT_EQ(view.zoomIn(), 0);
    QSignalSpy scales(&view, &VLImgView::scaleChanged);
    view.resize(400, 300);
    EXPECT_DOUBLE_EQ(view.scale(), 0.25);
    // A resize may be delivered more than once, so the test asks for at least one signal and
    // checks the last value, 400 / 1600 = 0.25.
    ASSERT_GE(scales.count(), 1);
    EXPECT_DOUBLE_EQ(scales.last().at(0).toDouble(), 0.25);
}

TEST_F(ViewTest, EscapeAndDoubleClickOnlyWhenNotBusy) {
    show(300, 200);
    QSignalSpy escapes(&view, &VLImgView::escape);
    QSignalSpy doubles(&view, &VLImgView::doubleClicked);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(escapes.count(), 1);
    // The press starts a pan even though this picture fits the window, and Escape is held back
    // until the release.
    sendPress(view, QPoint(400, 300));
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(escapes.count(), 1) << "panning";
    sendRelease(view, QPoint(400, 300));
    QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    EXPECT_EQ(doubles.count(), 1);
}

TEST_F(ViewTest, DestructionEmitsNothing) {
    // Uses a view of its own because it must be destroyed inside the test. The connection is made
    // after setImage, so the load's signal is not counted.
    auto owned = std::make_unique<VLImgView>();
    owned->resize(200, 200);
    ImagePtr image = makeImage(VLBASE_IMGTYPE_GRAY, 50, 50);
    ASSERT_EQ(owned->setImage(image.get()), 0);
    int emitted = 0;
    QObject::connect(owned.get(), &VLImgView::scaleChanged, [&](double) { ++emitted; });
    owned.reset();
    EXPECT_EQ(emitted, 0);
}

TEST_F(ViewTest, DropsEmitTheLocalPathsInOrder) {
    QSignalSpy drops(&view, &VLImgView::drop);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.png"), QUrl("http://example.invalid/b.png"),
                  QUrl::fromLocalFile("/tmp/c d.jpg")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view.isBusy()) << "a drag is over";
    // A drag over the view counts as busy, so operations are refused until the drop ends it.
    EXPECT_EQ(view.fitWndSize(), 1);
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &dropped);
    ASSERT_EQ(drops.count(), 1);
    // A URL that is not a local file becomes an empty string instead of being left out, so
    // positions in the list still match those of the dropped URLs.
    EXPECT_EQ(drops.at(0).at(1).toStringList(), (QStringList{"/tmp/a.png", "", "/tmp/c d.jpg"}));
    EXPECT_FALSE(view.isBusy());

    QMimeData text;
    text.setText("no urls");
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Starting from ignored means the check fails only if the view itself accepts a drag that
    // carries no URLs.
    refused.ignore();
    QApplication::sendEvent(&view, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(view.isBusy());
}

class ViewTypeTest : public ViewTest, public testing::WithParamInterface<uint32_t> {};

// At real size the 40 × 20 picture is centred, so x 385 falls on column 5, in the light half, and
// x 415 on column 35, in the black half.
TEST_P(ViewTypeTest, GrabShowsThePageInItsColours) {
    // Left half white (or light red), right half black.
    const bool colour = GetParam() >= VLBASE_IMGTYPE_BGR;
    const QRgb light = colour ? qRgb(255, 64, 32) : qRgb(255, 255, 255);
    ImagePtr image =
        makeImage(GetParam(), 40, 20, [&](int x, int) { return x < 20 ? light : qRgb(0, 0, 0); });
    ASSERT_EQ(view.setImage(image.get()), 0);
    ASSERT_EQ(view.realSize(), 0);
    const QImage shot = view.grab().toImage();
    // The picture lies at (380, 290) .. (420, 310).
    EXPECT_EQ(shot.pixel(385, 300), light | 0xFF000000u);
    EXPECT_EQ(shot.pixel(415, 300), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(5, 5), 0xFFFAFAFAu) << "background";
}

// Calls readVLImagePixel directly, without the view. Column 40 is the last of 41, so in a one-bit
// picture it lies in a partly used byte. Column 41 and row -1 must answer false.
TEST_P(ViewTypeTest, ColourToolTipReadsThePixelByItsType) {
    const bool colour = GetParam() >= VLBASE_IMGTYPE_BGR;
    const QRgb expected = colour                              ? qRgb(200, 100, 50)
                          : GetParam() == VLBASE_IMGTYPE_GRAY ? qRgb(200, 200, 200)
                                                              : qRgb(255, 255, 255);
    // The last pixel of the row is the one asked for: no reading past the row.
    ImagePtr image =
        makeImage(GetParam(), 41, 3, [](int x, int) { return x == 40 ? qRgb(200, 100, 50) : 0u; });
    QRgb read = 0;
    ASSERT_TRUE(readVLImagePixel(image.get(), 40, 1, &read));
    EXPECT_EQ(read, expected);
    ASSERT_TRUE(readVLImagePixel(image.get(), 0, 0, &read));
    EXPECT_EQ(read, qRgb(0, 0, 0));
    EXPECT_FALSE(readVLImagePixel(image.get(), 41, 0, &read));
    EXPECT_FALSE(readVLImagePixel(image.get(), 0, -1, &read));
}

INSTANTIATE_TEST_SUITE_P(Types, ViewTypeTest,
                         testing::Values(VLBASE_IMGTYPE_BINARY, VLBASE_IMGTYPE_GRAY, VLBASE_IMGTYPE_BGR,
                                         VLBASE_IMGTYPE_RGB, VLBASE_IMGTYPE_BGRA, VLBASE_IMGTYPE_RGBA));

TEST_F(ViewTest, ColourInfoShowsTheToolTipAndTheCrossCursor) {
    ImagePtr image = makeImage(VLBASE_IMGTYPE_BGR, 300, 200, [](int, int) { return qRgb(18, 52, 86); });
    ASSERT_EQ(view.setImage(image.get()), 0);
    ASSERT_EQ(view.setColorInfoEnabled(true), 0);
    QSignalSpy positions(&view, &VLImgView::mousePos);
    // The picture starts at (250, 200), so this point is pixel (10, 3). In hexadecimal, 18, 52 and
    // 86 are 12, 34 and 56, the digits in the tip.
    sendMove(view, QPoint(260, 203));
    ASSERT_EQ(positions.count(), 1);
    EXPECT_EQ(positions.at(0).at(0).toInt(), 10);
    EXPECT_EQ(positions.at(0).at(1).toInt(), 3);
    EXPECT_EQ(QToolTip::text(), QString("X: 10, Y: 3\nRGB(18, 52, 86)\nHTML(#123456)"));
    EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor);
    // Outside the picture there is no pixel to name, so the cursor goes back to the arrow.
    sendMove(view, QPoint(5, 5));
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
}

// The value 10 must be written as 0A: each channel takes two upper-case digits, or the HTML colour
// would be too short.
TEST(ViewColourToolTip, NamesThePixelAndItsColourTwice) {
    EXPECT_EQ(VLImgView::colorToolTip(7, 1234, qRgb(255, 0, 10)),
              QString("X: 7, Y: 1234\nRGB(255, 0, 10)\nHTML(#FF000A)"));
}

} // namespace
