/*
 * Drives the image editor dialog as a user would: buttons are clicked by object name, mouse events
 * go straight to the graphics scene, and the outcome is read from the scene's items, the view's
 * transform or the image from getImage. The fixture loads a small grey page, so a drawn pixel is
 * easy to tell from an untouched one and the scene holds one item, the picture, before anything is
 * drawn. The zoom and window tests build their own dialogs, because they depend on the view size,
 * and show them where layout or focus matters. A colour answer has to be set before the colour
 * button is clicked.
 */
#include "Dialog_ImageEditor.h"
#include "EditorGeometry.h"
#include "FakeUserPrompts.h"
#include "GraphicsScene.h"
#include "GraphicsTextEdit.h"

#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPushButton>
#include <QTest>

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Searches the whole tree below parent. ASSERT cannot be used in a function that returns a value,
// so a missing child records a failure under its name and null is still returned.
template <class T>
T* child(QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// Sends the event to the scene itself, bypassing the view, so positions are page coordinates at
// any zoom. The fields follow Qt's convention: a move has no causing button but lists the held
// one, while a release names its button and no longer lists it as held. sendEvent delivers at once
// and leaves ownership here, so a local event will do.
void sendMouse(QGraphicsScene* scene, QEvent::Type type, const QPointF& at, Qt::MouseButton button) {
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
    QCoreApplication::sendEvent(scene, &event);
}

// The stop halfway gives tools that follow the pointer an intermediate point, as a real drag
// would.
void drag(QGraphicsScene* scene, const QPointF& from, const QPointF& to,
          Qt::MouseButton button = Qt::LeftButton) {
    sendMouse(scene, QEvent::GraphicsSceneMousePress, from, button);
    sendMouse(scene, QEvent::GraphicsSceneMouseMove, (from + to) / 2, button);
    sendMouse(scene, QEvent::GraphicsSceneMouseMove, to, button);
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, to, button);
}

QImage greyPage(int width = 200, int height = 120) {
    QImage page(width, height, QImage::Format_RGB888);
    page.fill(QColor(128, 128, 128));
    page.setPixelColor(0, 0, Qt::black); // a pixel that must survive untouched
    // The two resolutions differ so that swapping the axes on the way through the editor would be
    // noticed.
    page.setDotsPerMeterX(11811);        // 300 dpi
    page.setDotsPerMeterY(7874);         // 200 dpi
    return page;
}

class ImageEditor : public testing::Test {
protected:
    // The page is loaded before the scene is fetched, so each test starts with a picture in place.
    // The scene pointer is borrowed and must not be deleted here.
    void SetUp() override {
        editor.setImage(greyPage());
        scene = editor.graphicsScene();
    }
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(editor, button), Qt::LeftButton); }

    // Declared ahead of the editor, so the fake prompts exist before the dialog is built and are
    // destroyed after it.
    FakeUserPrompts prompts;
    Dialog_ImageEditor editor;
    GraphicsScene* scene = nullptr;
};

TEST_F(ImageEditor, WithoutDrawingThePageComesBackPixelForPixel) {
    const QImage result = editor.getImage();
    EXPECT_EQ(result.format(), QImage::Format_RGB888);
    EXPECT_EQ(result, greyPage());
    // Comparing two QImages does not look at their resolution, so it is checked separately.
    EXPECT_EQ(result.dotsPerMeterX(), 11811);
    EXPECT_EQ(result.dotsPerMeterY(), 7874);
}

TEST_F(ImageEditor, RectanglesAreFilledBoxesInTheChosenColour) {
    // The tool stays active after a shape is finished: the second drag below draws another box
    // without a new click on the button.
    click("btn_rect");
    EXPECT_EQ(scene->toolType(), GraphicsScene::ToolRect);
    drag(scene, {20, 20}, {60, 50});
    QImage result = editor.getImage();
    EXPECT_EQ(result.pixelColor(40, 35), QColor(Qt::white)); // white until a colour is chosen
    EXPECT_EQ(result.pixelColor(100, 100), QColor(128, 128, 128));

    // The colour button takes its colour from this answer, so it has to be set before the click.
    prompts.colorAnswer = QColor(Qt::blue);
    click("btn_color");
    child<QComboBox>(editor, "comboBox_lineWidth")->setCurrentIndex(3); // 8 pix does not touch boxes
    drag(scene, {100, 20}, {140, 50});
    result = editor.getImage();
    EXPECT_EQ(result.pixelColor(120, 35), QColor(Qt::blue));
    // The box starts at x = 100. An 8-pixel outline would reach about 4 pixels out and colour x =
    // 98.
    EXPECT_EQ(result.pixelColor(98, 35), QColor(128, 128, 128)); // a one-pixel outline only
    EXPECT_EQ(result.pixelColor(0, 0), QColor(Qt::black));
}

// The colour swatch shows what the next shape is drawn in, before and after a colour is chosen; a
// wide pen makes a solid pixel of each shape to compare with.
struct SwatchCase {
    const char* tool;
    QPointF from, to;
    QPoint drawn; // a pixel the shape covers
};

void PrintTo(const SwatchCase& c, std::ostream* os) {
    *os << c.tool;
}

// Adds the parameter to the ImageEditor fixture through WithParamInterface, since TestWithParam
// would bring in a second testing::Test base.
class ImageEditorSwatch : public ImageEditor, public testing::WithParamInterface<SwatchCase> {
protected:
    // Reads the painted button and not its style sheet, so the test sees the colour a user sees.
    QColor swatch() {
        QPushButton* button = child<QPushButton>(editor, "btn_color");
        const QImage shown = button->grab().toImage();
        return shown.pixelColor(shown.rect().center());
    }
    // Undoes its own shape, so a second call samples a fresh shape on the bare page. The tool
    // stays selected through the undo, which lets the test call this twice after one click.
    QColor drawnColour() {
        const SwatchCase& c = GetParam();
        drag(scene, c.from, c.to);
        const QColor colour = editor.getImage().pixelColor(c.drawn);
        click("btn_undo");
        return colour;
    }
};

TEST_P(ImageEditorSwatch, ShowsTheColourTheNextShapeIsDrawnIn) {
    child<QComboBox>(editor, "comboBox_lineWidth")->setCurrentIndex(3); // 8 pix
    click(GetParam().tool);
    EXPECT_EQ(swatch(), drawnColour()) << "before a colour is chosen";

    prompts.colorAnswer = QColor(Qt::blue);
    click("btn_color");
    EXPECT_EQ(swatch(), QColor(Qt::blue));
    EXPECT_EQ(drawnColour(), QColor(Qt::blue));
}

// Each sample lies on the drawn line or fill. The ellipse between (20, 20) and (120, 100) has its
// leftmost point at (20, 60); the arrow's head spans x = 155 to 180, so (170, 60) is inside it.
INSTANTIATE_TEST_SUITE_P(Tools, ImageEditorSwatch,
                         testing::Values(SwatchCase{"btn_rect", {20, 20}, {60, 50}, {40, 35}},
                                         SwatchCase{"btn_ellipse", {20, 20}, {120, 100}, {20, 60}},
                                         SwatchCase{"btn_line", {10, 60}, {150, 60}, {80, 60}},
                                         SwatchCase{"btn_arrow", {20, 60}, {180, 60}, {170, 60}},
                                         SwatchCase{"btn_pen", {10, 60}, {150, 60}, {80, 60}}));

TEST_F(ImageEditor, TheSwatchFollowsTheToolBeforeAColourIsChosen) {
    // A rectangle starts as a white box, every other shape red: the swatch tells them apart.
    EXPECT_EQ(scene->shapeColor(), QColor(Qt::red)) << "no tool";
    click("btn_rect");
    EXPECT_EQ(scene->shapeColor(), QColor(Qt::white));
    click("btn_rect"); // unchecked: no tool again
    EXPECT_EQ(scene->shapeColor(), QColor(Qt::red));
    // Fill and border carry the same colour, and the style sheet has to change together with the
    // scene's colour when the tool is released.
    EXPECT_EQ(child<QPushButton>(editor, "btn_color")->styleSheet(),
              QStringLiteral("QPushButton{background-color:#ff0000;border:1px solid #ff0000}"));
}

TEST_F(ImageEditor, EllipsesAreOutlinesOfThePenWidth) {
    child<QComboBox>(editor, "comboBox_lineWidth")->setCurrentIndex(2); // 5 pix
    EXPECT_EQ(scene->currentPen().width(), 5);
    click("btn_ellipse");
    drag(scene, {20, 20}, {120, 100});
    const QImage result = editor.getImage();
    // The centre of a box from (20, 20) to (120, 100) is (70, 60), and its left edge is crossed at
    // (20, 60).
    EXPECT_EQ(result.pixelColor(70, 60), QColor(128, 128, 128)); // no fill
    const QColor edge = result.pixelColor(20, 60);
    // Bounds instead of an exact red leave room for edge pixels blended with the grey page.
    EXPECT_GT(edge.red(), 200);
    EXPECT_LT(edge.green(), 60);
}

TEST_F(ImageEditor, ShapesStayOnThePageAndNeverMoveIt) {
    child<QComboBox>(editor, "comboBox_lineWidth")->setCurrentIndex(3);
    click("btn_arrow");
    // The tip at x = 199 with an 8-pixel pen reaches past the page's right edge at 200.
    drag(scene, {150, 60}, {199, 60});
    // This press starts on the page, but the drag ends far outside it.
    sendMouse(scene, QEvent::GraphicsSceneMousePress, {190, 110}, Qt::LeftButton);
    sendMouse(scene, QEvent::GraphicsSceneMouseMove, {400, 300}, Qt::LeftButton); // outside: ignored
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, {400, 300}, Qt::LeftButton);
    // A scene without a fixed rectangle grows with its items. The rectangle must stay that of the
    // page, or the result would change size or shift.
    EXPECT_EQ(scene->sceneRect(), QRectF(0, 0, 200, 120));
    const QImage result = editor.getImage();
    EXPECT_EQ(result.size(), QSize(200, 120));
    EXPECT_EQ(result.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(result.pixelColor(10, 110), QColor(128, 128, 128));
    // The head runs from x = 174 to the tip at 199, so 185 on the axis is inside it.
    EXPECT_GT(result.pixelColor(185, 60).red(), 200); // the arrow's head
}

TEST_F(ImageEditor, OnlyTheLeftButtonDraws) {
    click("btn_line");
    // The count includes the picture, so the test compares against it and not against zero.
    const int before = scene->items().size();
    drag(scene, {10, 10}, {100, 100}, Qt::RightButton);
    drag(scene, {10, 10}, {100, 100}, Qt::MiddleButton);
    EXPECT_EQ(scene->items().size(), before);
    drag(scene, {10, 10}, {100, 100});
    EXPECT_EQ(scene->items().size(), before + 1);
}

TEST_F(ImageEditor, UndoRemovesNewestFirstAndNeverThePicture) {
    // Nothing has been drawn yet: the one remaining item is the picture, which undo must leave
    // alone.
    click("btn_undo");
    EXPECT_EQ(scene->items().size(), 1);
    click("btn_rect");
    drag(scene, {10, 10}, {50, 50});
    click("btn_pen");
    // Choosing a tool releases the previous one, so at most one of these two buttons is down.
    EXPECT_FALSE(child<QPushButton>(editor, "btn_rect")->isChecked());
    drag(scene, {60, 60}, {90, 70});
    ASSERT_EQ(scene->items().size(), 3);
    click("btn_undo");
    ASSERT_EQ(scene->items().size(), 2);
    // Descending order puts the topmost item first. The cast gives null for any other item type,
    // so a rectangle here proves that the pen stroke, drawn last, went first.
    EXPECT_TRUE(qgraphicsitem_cast<QGraphicsRectItem*>(scene->items(Qt::DescendingOrder).first()));
    click("btn_undo");
    // One undo more than there are shapes, to show that the extra one does no harm.
    click("btn_undo");
    EXPECT_EQ(scene->items().size(), 1);
    EXPECT_EQ(editor.getImage(), greyPage());
}

TEST_F(ImageEditor, TextTypedIntoABoxIsKeptOnOk) {
    click("btn_text");
    // The box opens with its top left corner at the clicked point, and typing goes to the widget
    // embedded in the scene.
    sendMouse(scene, QEvent::GraphicsSceneMousePress, {20, 20}, Qt::LeftButton);
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, {20, 20}, Qt::LeftButton);
    GraphicsTextEdit* box = scene->openTextBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->graphicsProxyWidget()->pos(), QPointF(20, 20));
    EXPECT_EQ(box->font().pointSize(), 36);
    QTest::keyClicks(box, QStringLiteral("HI"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("HI"));

    // Accepting turns the open box into a text item, so text that was never confirmed by a click
    // elsewhere still reaches the image. The box pointer must not be used after this.
    click("btn_ok");
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_FALSE(scene->openTextBox());
    const QList<QGraphicsItem*> items = scene->items(Qt::DescendingOrder);
    // The picture and the new text; the text lies on top and so comes first.
    ASSERT_EQ(items.size(), 2);
    auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(items.first());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("HI"));
    EXPECT_EQ(text->defaultTextColor(), QColor(255, 0, 0));

    const QImage result = editor.getImage();
    // Letter shapes depend on the installed fonts, so the test counts clearly red pixels from the
    // box's corner onwards and asks for a modest number instead of comparing pixels.
    int red = 0;
    for (int y = 20; y < 120; ++y)
        for (int x = 20; x < 200; ++x)
            if (result.pixelColor(x, y).red() > 200 && result.pixelColor(x, y).green() < 80) ++red;
    EXPECT_GT(red, 50);
}

TEST_F(ImageEditor, AReleaseOutsideTheBoxTurnsItIntoText) {
    click("btn_text");
    // A release without a press is enough to open the box.
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, {10, 10}, Qt::LeftButton);
    ASSERT_TRUE(scene->openTextBox());
    scene->openTextBox()->setPlainText(QStringLiteral("a"));
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, {15, 15}, Qt::LeftButton); // inside: stays open
    ASSERT_TRUE(scene->openTextBox());
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, {5, 5}, Qt::LeftButton); // above and left of the box
    EXPECT_FALSE(scene->openTextBox());
    // The picture and the converted text: the click that closes a box does not open another one.
    EXPECT_EQ(scene->items().size(), 2);
}

TEST_F(ImageEditor, UndoDiscardsAnOpenTextBox) {
    click("btn_text");
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, {30, 30}, Qt::LeftButton);
    ASSERT_TRUE(scene->openTextBox());
    // A QPointer turns null when its object is destroyed, so the check after the undo tells a
    // deleted box from one that was merely let go.
    QPointer<GraphicsTextEdit> box = scene->openTextBox();
    click("btn_undo");
    EXPECT_FALSE(scene->openTextBox());
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(scene->items().size(), 1);
    click("btn_cancel"); // nothing left to turn into text
    EXPECT_EQ(scene->items().size(), 1);
    EXPECT_EQ(editor.result(), QDialog::Rejected);
}

TEST_F(ImageEditor, TheTextBoxGrowsWithItsLinesAndNeverShrinks) {
    click("btn_text");
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, {10, 10}, Qt::LeftButton);
    GraphicsTextEdit* box = scene->openTextBox();
    ASSERT_TRUE(box);
    box->setPlainText(QStringLiteral("one\ntwo\nthree"));
    const QFontMetrics metrics(box->font());
    // Three lines need three line spacings plus 40 pixels of height, and the widest line, "three",
    // sets the width plus 20.
    EXPECT_GE(box->height(), 3 * metrics.lineSpacing() + 40);
    EXPECT_GE(box->width(), metrics.horizontalAdvance(QStringLiteral("three")) + 20);
    const QSize grown = box->size();
    box->setPlainText(QString());
    EXPECT_EQ(box->size(), grown);
    // Replacing the text must not lose the colour, or letters typed next would appear in another
    // one.
    EXPECT_EQ(box->textColor(), box->color);
}

TEST(ImageEditorZoom, FitThenStepThroughTheTable) {
    Dialog_ImageEditor editor;
    auto* view = child<QGraphicsView>(editor, "graphicsView");
    // The view gets its size before the image arrives, because the fit is computed from it: (1000
    // - 5) / 2000 = 0.4975, which falls to index 4.
    view->resize(1000, 505);
    editor.setImage(QImage(2000, 1000, QImage::Format_RGB888));
    EXPECT_TRUE(editor.fitMode());
    EXPECT_FLOAT_EQ(float(view->transform().m11()), 0.4975f);
    EXPECT_EQ(editor.zoomIndex(), 4);

    // A step moves to a neighbour of index 4, so zooming in from the fitted 0.4975 gives 0.6, and
    // zooming out from the same fit gives 0.4.
    QTest::mouseClick(child<QPushButton>(editor, "btn_zoomIn"), Qt::LeftButton);
    EXPECT_FLOAT_EQ(float(view->transform().m11()), 0.6f);
    EXPECT_FALSE(editor.fitMode());
    QTest::mouseClick(child<QPushButton>(editor, "btn_fit"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(editor, "btn_zoomOut"), Qt::LeftButton);
    EXPECT_FLOAT_EQ(float(view->transform().m11()), 0.4f);

    // Twenty rounds are more than the table has steps, so the loop reaches the end from any start.
    // The button is tested each time because it is disabled at the last factor.
    for (int step = 0; step < 20; ++step)
        if (child<QPushButton>(editor, "btn_zoomIn")->isEnabled())
            QTest::mouseClick(child<QPushButton>(editor, "btn_zoomIn"), Qt::LeftButton);
    EXPECT_FLOAT_EQ(float(view->transform().m11()), 6.0f);
    EXPECT_FALSE(child<QPushButton>(editor, "btn_zoomIn")->isEnabled());
    for (int step = 0; step < 20; ++step)
        if (child<QPushButton>(editor, "btn_zoomOut")->isEnabled())
            QTest::mouseClick(child<QPushButton>(editor, "btn_zoomOut"), Qt::LeftButton);
    EXPECT_FLOAT_EQ(float(view->transform().m11()), 0.1f);
    EXPECT_TRUE(child<QPushButton>(editor, "btn_zoomIn")->isEnabled());

    QTest::mouseClick(child<QPushButton>(editor, "btn_zoom"), Qt::LeftButton);
    EXPECT_TRUE(view->transform().isIdentity());
    // The scale is now 1:1 while the index reads 0, not the 8 that a scale of 1.0 maps to; do not
    // take the index for the current scale.
    EXPECT_EQ(editor.zoomIndex(), 0);
}

TEST(ImageEditorZoom, ResizingFitsAgainOnlyInFitMode) {
    Dialog_ImageEditor editor;
    editor.resize(900, 500);
    editor.show();
    // The dialog has to be on screen, since a hidden widget does not lay out its children on a
    // resize. The processEvents calls below let the pending resize and layout events reach the
    // view.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.setImage(QImage(2000, 1000, QImage::Format_RGB888));
    auto* view = child<QGraphicsView>(editor, "graphicsView");
    const qreal fitted = view->transform().m11();
    editor.resize(1400, 800);
    QCoreApplication::processEvents();
    EXPECT_GT(view->transform().m11(), fitted);
    EXPECT_FLOAT_EQ(float(view->transform().m11()), editorFitScale(QSizeF(view->size()), QSizeF(2000, 1000)));

    // Showing the page 1:1 leaves fit mode, so the next resize must not touch the transform.
    QTest::mouseClick(child<QPushButton>(editor, "btn_zoom"), Qt::LeftButton);
    editor.resize(1000, 600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->transform().isIdentity());
}

TEST(ImageEditorZoom, AFitOfExactlyTheLargestFactorIsTheLastStep) {
    Dialog_ImageEditor editor;
    auto* view = child<QGraphicsView>(editor, "graphicsView");
    // (605 - 5) / 100 is exactly 6.0. Counted as index 14, one step back would land on 6.0 again
    // and the click would seem to do nothing; at index 13 it gives 4.0.
    view->resize(605, 2005);
    editor.setImage(QImage(100, 100, QImage::Format_RGB888));
    EXPECT_EQ(editor.zoomIndex(), 13);
    EXPECT_FALSE(child<QPushButton>(editor, "btn_zoomIn")->isEnabled());
    QTest::mouseClick(child<QPushButton>(editor, "btn_zoomOut"), Qt::LeftButton);
    EXPECT_FLOAT_EQ(float(view->transform().m11()), 4.0f);
}

} // namespace

namespace {

TEST(ImageEditorWindow, TheToolRowWrapsSoEveryControlStaysInsideANarrowWindow) {
    const char* const row[] = {
        "btn_rect",    "btn_ellipse",       "btn_line",   "btn_pen",   "btn_arrow",
        "btn_text",    "label_3",           "btn_color",  "label",     "comboBox_lineWidth",
        "label_2",     "comboBox_textSize", "btn_zoomIn", "btn_fit",   "btn_zoom",
        "btn_zoomOut", "btn_undo",          "btn_ok",     "btn_cancel"};
    Dialog_ImageEditor editor;
    editor.setImage(greyPage());
    // The hint has to stay below the narrowest width tried, 700, or the window could not shrink
    // that far.
    EXPECT_LE(editor.minimumSizeHint().width(), 600);
    for (int width : {1240, 1000, 700}) {
        editor.resize(width, 600);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        QCoreApplication::processEvents();
        // Fatal, because the layout checks mean nothing if the window did not take the requested
        // width.
        ASSERT_EQ(editor.width(), width);
        // Starts empty for each width. Comparing every control with those before it covers each
        // pair once.
        std::vector<QRect> taken;
        for (const char* name : row) {
            // geometry() is relative to the parent widget, so comparing it with the dialog's
            // rectangle relies on the controls being direct children of the dialog.
            const QRect at = child<QWidget>(editor, name)->geometry();
            EXPECT_TRUE(editor.rect().contains(at)) << name << " at width " << width;
            for (const QRect& other : taken)
                EXPECT_FALSE(at.intersects(other)) << name << " overlaps at width " << width;
            taken.push_back(at);
        }
        // Ok and Cancel close the last line, at its right end.
        const QRect ok = child<QWidget>(editor, "btn_ok")->geometry();
        const QRect cancel = child<QWidget>(editor, "btn_cancel")->geometry();
        EXPECT_EQ(cancel.top(), ok.top());
        EXPECT_GT(cancel.left(), ok.right());
        EXPECT_GE(cancel.right(), editor.width() - 30) << "at width " << width;
        // Extra tool lines take height from the picture, which must keep a usable part of the 600
        // pixels.
        EXPECT_GT(child<QWidget>(editor, "graphicsView")->height(), 100) << "at width " << width;
    }
}

// On the screens users have, the editor opens within the screen and tall enough to show a portrait
// page at most of the screen's height, not as a strip.
TEST(ImageEditorWindow, OpensTallEnoughForAPortraitPageOnEachScreen) {
    const QSize screens[] = {{1280, 800}, {1366, 768}, {1920, 1080}, {1024, 600}};
    for (const QSize& screen : screens) {
        Dialog_ImageEditor editor;
        // The dialog is sized for the given rectangle before the page is set and shown, so the
        // test can try several screens whatever the real one is.
        editor.fitScreen(QRect(QPoint(0, 0), screen));
        editor.setImage(QImage(1240, 1754, QImage::Format_RGB888)); // A4 at 150 dpi
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        QCoreApplication::processEvents();
        const QString on = QStringLiteral("on %1 x %2").arg(screen.width()).arg(screen.height());
        EXPECT_LE(editor.width() + 10, screen.width()) << on.toStdString();
        EXPECT_LE(editor.height() + 40, screen.height()) << on.toStdString();
        // The vertical scale times the page height is the height on screen. For 1280 x 800 it must
        // reach 560 pixels, a scale of about 0.32.
        const double pageHeight = child<QGraphicsView>(editor, "graphicsView")->transform().m22() * 1754;
        EXPECT_GE(pageHeight, 0.7 * screen.height()) << on.toStdString();
    }
}

// At the fitted size a page of fine print is drawn averaged, not sampled: one-pixel stripes of black
// and white become an even grey instead of black and white bands.
TEST(ImageEditorWindow, ThePageIsDrawnSmoothlyAtTheFittedSize) {
    QImage stripes(1240, 1754, QImage::Format_RGB888);
    // Black and white alternate in both directions, so any small area averages to a middle grey,
    // while picking single pixels would give pure black or white.
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixelColor(x, y, (x + y) % 2 ? Qt::white : Qt::black);
    Dialog_ImageEditor editor;
    editor.fitScreen(QRect(0, 0, 1280, 800));
    editor.setImage(stripes);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QCoreApplication::processEvents();
    auto* view = child<QGraphicsView>(editor, "graphicsView");
    // Guards the premise: at a scale near 1 each screen pixel would show one page pixel, and black
    // and white would be right.
    ASSERT_LT(view->transform().m11(), 0.6);
    const QImage shown = view->viewport()->grab().toImage();
    // Scene coordinates are mapped to the viewport and cut to what is visible, because the grabbed
    // image holds nothing beyond it.
    const QRect page = view->mapFromScene(QRectF(0, 0, 1240, 1754)).boundingRect().intersected(shown.rect());
    // A quarter is trimmed from each side, which keeps the page's edges and their blending with
    // the background out of the count.
    const QRect inner =
        page.adjusted(page.width() / 4, page.height() / 4, -page.width() / 4, -page.height() / 4);
    // With an empty area the loops would count nothing and the test would pass without checking a
    // pixel.
    ASSERT_FALSE(inner.isEmpty());
    int uneven = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const int grey = qGray(shown.pixel(x, y));
            // An even mix lies near 128; the band of 32 either side allows for uneven coverage at
            // a fractional scale.
            if (grey < 96 || grey > 160) ++uneven;
        }
    EXPECT_EQ(uneven, 0) << "of " << inner.width() * inner.height() << " pixels";
    // Rendering the result stays 1:1 with the page.
    EXPECT_EQ(editor.getImage(), stripes);
}

TEST(ImageEditorWindow, EnterPressesOkWhileTheFocusIsOnFit) {
    Dialog_ImageEditor editor;
    editor.setImage(greyPage());
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto* fit = child<QPushButton>(editor, "btn_fit");
    // Push buttons in a dialog normally take Enter for themselves while focused. Here the key has
    // to pass through to Ok, so that Enter accepts the drawing and does not fit the page again.
    fit->setFocus();
    QTest::keyClick(fit, Qt::Key_Return);
    EXPECT_EQ(editor.result(), int(QDialog::Accepted));
    EXPECT_FALSE(editor.isVisible());
}

} // namespace
