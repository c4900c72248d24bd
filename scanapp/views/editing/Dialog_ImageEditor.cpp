/*
 * Lets the user draw on a page picture: the form's buttons and combo boxes set the tool, colour,
 * pen width and text size of a GraphicsScene, which holds the page and the shapes. setImage lays
 * the page into the scene and makes its rectangle the scene rectangle; getImage renders that same
 * rectangle back into a new image. The view's scale is kept apart from this in zoom and fit: while
 * fit is on, each resize scales the page anew, and a zoom step or the 1:1 button ends that.
 */
#include "Dialog_ImageEditor.h"

#include "ui_Dialog_ImageEditor.h"

#include "EditorGeometry.h"
#include "shared/FlowLayout.h"
#include "GraphicsScene.h"
#include "PagePixmapItem.h"
#include "UserPrompts.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace {

// Matched to the combo box entries by position, so the order here has to follow the form's: entry
// 0 stands for 20 and entry 2 for 36.
const int kTextSizes[] = {20, 26, 36, 48, 72, 96, 128, 160, 200};
const int kLineWidths[] = {1, 3, 5, 8};
constexpr int kZoomSteps = int(kEditorZoomFactors.size());
// Room left for the window manager's frame and title bar when the window takes the screen's size.
constexpr int kFrameAllowance = 40;

} // namespace

// The scene is built before setupUi runs, because setupUi connects the slots by name and several
// of them use the scene at once.
Dialog_ImageEditor::Dialog_ImageEditor(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_ImageEditor>()),
      scene(std::make_unique<GraphicsScene>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    wrapToolRow();
    // The loop ends at the shorter of table and combo box. An entry beyond the table gets no data,
    // and the slots ignore an entry without data.
    for (int index = 0; index < int(std::size(kTextSizes)) && index < ui->comboBox_textSize->count(); ++index)
        ui->comboBox_textSize->setItemData(index, kTextSizes[index]);
    for (int index = 0; index < int(std::size(kLineWidths)) && index < ui->comboBox_lineWidth->count();
         ++index)
        ui->comboBox_lineWidth->setItemData(index, kLineWidths[index]);
    // Comes after the item data: the change of index runs
    // on_comboBox_textSize_currentIndexChanged, which reads 36 from entry 2 and passes it to the
    // scene. Without the data the slot would do nothing.
    ui->comboBox_textSize->setCurrentIndex(2);

    ui->graphicsView->setScene(scene.get());
    showShapeColor();
    ui->graphicsView->setBackgroundBrush(QBrush(QColor::fromRgba(0xFFF0F0F0), Qt::SolidPattern));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) fitScreen(screen->availableGeometry());
}

// Moves the layout items, not the widgets, from the form's row into a FlowLayout that takes the
// row's place. The widgets keep their parent and their connections.
void Dialog_ImageEditor::wrapToolRow() {
    // The form's row of tools, zoom, undo, Ok and Cancel is wider than many screens; it wraps onto a
    // second line instead of widening the window.
    QHBoxLayout* row = ui->horizontalLayout;
    auto* flow = new FlowLayout;
    flow->setObjectName(row->objectName());
    flow->setSpacing(row->spacing());
    // Each label stays with its control, and Ok with Cancel at the end of the last line.
    const std::vector<std::vector<QWidget*>> together = {{ui->label_3, ui->btn_color},
                                                         {ui->label, ui->comboBox_lineWidth},
                                                         {ui->label_2, ui->comboBox_textSize},
                                                         {ui->btn_ok, ui->btn_cancel}};
    // A group's layout is made when the first of its widgets turns up, so the group stands in the
    // flow where that widget stood in the row.
    std::vector<QHBoxLayout*> groups(together.size(), nullptr);
    // takeAt(0) hands over ownership of the item and shifts the rest forward, so index 0 serves
    // until the row is empty and gives null.
    while (QLayoutItem* item = row->takeAt(0)) {
        size_t group = 0;
        while (group < together.size() && std::find(together[group].begin(), together[group].end(),
                                                    item->widget()) == together[group].end())
            ++group;
        // Spacers have no widget and belong to no group; they go into the flow as they are, in
        // their old order.
        if (group == together.size() || !item->widget()) {
            flow->addItem(item);
            continue;
        }
        if (!groups[group]) {
            groups[group] = new QHBoxLayout;
            groups[group]->setSpacing(row->spacing());
            flow->addLayout(groups[group]);
        }
        groups[group]->addItem(item);
    }
    // The position is read while the row is still in the layout. removeItem only detaches the row,
    // so it is deleted by hand, and the form's pointer is cleared so that nothing reaches the
    // deleted layout.
    const int at = ui->verticalLayout->indexOf(row);
    ui->verticalLayout->removeItem(row);
    delete row;
    ui->horizontalLayout = nullptr;
    ui->verticalLayout->insertLayout(at, flow);
}

void Dialog_ImageEditor::fitScreen(const QRect& available) {
    // The form's 378 pixels of height leave a page a strip of some 290; the window takes the
    // screen's height instead, and its width where the screen has it.
    const QSize smallest = minimumSizeHint();
    // The minimum is applied last and so wins over the screen. With 1920 x 1040 available the
    // height becomes 1000, and the form's width stays unless it exceeds 1880; with only 300
    // available the height would be 260, raised to the minimum hint if that is larger.
    const int width =
        std::max(std::min(size().width(), available.width() - kFrameAllowance), smallest.width());
    const int height = std::max(available.height() - kFrameAllowance, smallest.height());
    resize(width, height);
}

// The members are destroyed before the base class deletes the child widgets, so the view outlives
// the scene.
Dialog_ImageEditor::~Dialog_ImageEditor() {
    // The view must let go of the scene before the scene goes.
    ui->graphicsView->setScene(nullptr);
}

// Size and resolution are remembered here because getImage builds its result from scratch. A null
// image leaves the size empty, which fitView and getImage both check. Each call adds a page item,
// so one dialog serves one picture.
void Dialog_ImageEditor::setImage(const QImage& image) {
    pictureSize = image.size();
    dotsPerMeterX = image.dotsPerMeterX();
    dotsPerMeterY = image.dotsPerMeterY();
    // The scene owns the item from here on.
    scene->addItem(new PagePixmapItem(QPixmap::fromImage(image)));
    // Drawing past the edge never moves or shrinks the page.
    scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(pictureSize)));
    on_btn_fit_clicked();
}

// Renders from the scene and not from the view, so the zoom has no effect on the result. Source
// and target are the same rectangle, which makes the scale 1. The result is a null image before a
// picture is set or when the memory for it cannot be had.
QImage Dialog_ImageEditor::getImage() {
    if (pictureSize.isEmpty()) return QImage();
    QImage result(pictureSize, QImage::Format_RGB888);
    if (result.isNull()) return QImage();
    result.setDotsPerMeterX(dotsPerMeterX);
    result.setDotsPerMeterY(dotsPerMeterY);
    // A new QImage has undefined pixels; the fill gives a defined ground wherever the page is
    // transparent.
    result.fill(Qt::white);
    const QRectF page(QPointF(0, 0), QSizeF(pictureSize));
    QPainter painter(&result);
    scene->render(&painter, page, page, Qt::KeepAspectRatio);
    // Painting has to end before the image is handed out.
    painter.end();
    return result;
}

void Dialog_ImageEditor::resizeEvent(QResizeEvent* event) {
    if (fit) fitView();
    QDialog::resizeEvent(event);
}

// Keeps at most one tool button down. Clicking the active tool again arrives with checked false
// and leaves no tool.
void Dialog_ImageEditor::chooseTool(int tool, bool checked) {
    QPushButton* const buttons[] = {ui->btn_rect, ui->btn_ellipse, ui->btn_line,
                                    ui->btn_text, ui->btn_arrow,   ui->btn_pen};
    if (!checked) {
        scene->setToolType(GraphicsScene::ToolNone);
        showShapeColor();
        return;
    }
    scene->setToolType(tool);
    // The array order has to match the scene's tool numbers, counted from 1: tool 3 leaves
    // buttons[2] down and releases the others. setChecked emits no clicked signal, so the slots
    // are not entered again.
    for (int index = 0; index < int(std::size(buttons)); ++index)
        if (index + 1 != tool) buttons[index]->setChecked(false);
    showShapeColor();
}

void Dialog_ImageEditor::showShapeColor() {
    // The swatch shows what the next shape is drawn in: a rectangle's fill starts white while the
    // other tools start red.
    const QString name = scene->shapeColor().name();
    ui->btn_color->setStyleSheet(
        QStringLiteral("QPushButton{background-color:%1;border:1px solid %2}").arg(name, name));
}

void Dialog_ImageEditor::on_btn_rect_clicked(bool checked) {
    chooseTool(GraphicsScene::ToolRect, checked);
}

void Dialog_ImageEditor::on_btn_ellipse_clicked(bool checked) {
    chooseTool(GraphicsScene::ToolEllipse, checked);
}

void Dialog_ImageEditor::on_btn_line_clicked(bool checked) {
    chooseTool(GraphicsScene::ToolLine, checked);
}

void Dialog_ImageEditor::on_btn_text_clicked(bool checked) {
    chooseTool(GraphicsScene::ToolText, checked);
}

void Dialog_ImageEditor::on_btn_arrow_clicked(bool checked) {
    chooseTool(GraphicsScene::ToolArrow, checked);
}

void Dialog_ImageEditor::on_btn_pen_clicked(bool checked) {
    chooseTool(GraphicsScene::ToolPen, checked);
}

void Dialog_ImageEditor::on_btn_color_clicked() {
    const QColor color = userPrompts().chooseColor(nullptr, scene->shapeColor(), QString());
    // An invalid colour means that the choice was cancelled; the scene keeps its colour.
    if (!color.isValid()) return;
    scene->setColor(color);
    showShapeColor();
}

void Dialog_ImageEditor::on_comboBox_lineWidth_currentIndexChanged(int index) {
    const QVariant width = ui->comboBox_lineWidth->itemData(index);
    if (width.isValid()) scene->setPenWidth(width.toInt());
}

void Dialog_ImageEditor::on_comboBox_textSize_currentIndexChanged(int index) {
    const QVariant points = ui->comboBox_textSize->itemData(index);
    if (points.isValid()) scene->setTextSize(points.toInt());
}

void Dialog_ImageEditor::on_btn_undo_clicked() {
    scene->undo();
}

void Dialog_ImageEditor::on_btn_ok_clicked() {
    // The tool is put away before accept, so the scene has made the switch by the time the owner
    // calls getImage.
    scene->setToolType(GraphicsScene::ToolNone);
    accept();
}

void Dialog_ImageEditor::on_btn_cancel_clicked() {
    scene->setToolType(GraphicsScene::ToolNone);
    reject();
}

// Takes any index and clamps it to the table, so the zoom buttons can pass zoom + 1 or zoom - 1
// unchecked: -1 becomes 0.
void Dialog_ImageEditor::zoomTo(int index) {
    zoom = std::clamp(index, 0, kZoomSteps - 1);
    fit = false;
    const qreal factor = kEditorZoomFactors[zoom];
    ui->graphicsView->setTransform(QTransform::fromScale(factor, factor));
    updateZoomButtons();
}

void Dialog_ImageEditor::on_btn_zoomIn_clicked() {
    zoomTo(zoom + 1);
}

void Dialog_ImageEditor::on_btn_zoomOut_clicked() {
    zoomTo(zoom - 1);
}

void Dialog_ImageEditor::on_btn_zoom_clicked() {
    fit = false;
    ui->graphicsView->setTransform(QTransform());
}

void Dialog_ImageEditor::on_btn_fit_clicked() {
    fitView();
}

// Fit mode is switched on even without a picture. The view gets the exact scale, while the index
// found for it only tells the next zoom step where to start and which buttons to enable.
void Dialog_ImageEditor::fitView() {
    fit = true;
    if (pictureSize.isEmpty()) return;
    const float scale = editorFitScale(QSizeF(ui->graphicsView->size()), QSizeF(pictureSize));
    ui->graphicsView->setTransform(QTransform::fromScale(scale, scale));
    zoom = editorZoomIndexForScale(scale);
    updateZoomButtons();
}

void Dialog_ImageEditor::updateZoomButtons() {
    ui->btn_zoomOut->setEnabled(zoom > 0);
    ui->btn_zoomIn->setEnabled(zoom + 1 < kZoomSteps);
}
