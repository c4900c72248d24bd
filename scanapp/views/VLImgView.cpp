/*
 * Shows one page image and lets the user zoom, pan, turn and inspect it. The view owns a top-down
 * copy of the page; a QImage is built over it for drawing, and a reduced copy of that is cached
 * for painting below real size. A single content rectangle in widget coordinates holds both zoom
 * and position, and the cursor, pixel lookup, scale and painting all derive from it. Operations
 * that change the zoom set the bar flags first, then the rectangle, then clamp, repaint and report
 * the scale. Whenever the page's pixels are replaced or changed, the pictures made from them have
 * to be rebuilt.
 */
#include "VLImgView.h"

#include "ScaleToFit.h"
#include "VLImageQt.h"
#include "core/PageFile.h"
#include "core/ShownPage.h"

#include <VLBase.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>

namespace {

const QRgb kBackground = 0xFFFAFAFA;

} // namespace

VLImgView::VLImgView(QWidget* parent) : PagedWidget(parent), background_(QColor::fromRgba(kBackground)) {
    // Escape reaches keyPressEvent() only with the focus, which a click on the view gives it.
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, Qt sends moves only while a button is held, and the hover, the pixel
    // position and the colour tip would stand still.
    setMouseTracking(true);
    setAcceptDrops(true);
}

// Emits nothing: the owner may be half destroyed already.
VLImgView::~VLImgView() {
    releaseImage();
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "~VLImgView");
}

void VLImgView::setBackground(const QColor& colour) {
    background_ = colour;
    update();
}

// ---- image ----

int VLImgView::imageWidth() const {
    VLImageInfo info{};
    if (!image_ || VLBase_GetImageInfo(image_.get(), &info) != 0) return 0;
    return int(info.width);
}

int VLImgView::imageHeight() const {
    VLImageInfo info{};
    if (!image_ || VLBase_GetImageInfo(image_.get(), &info) != 0) return 0;
    return int(info.height);
}

void VLImgView::releaseImage() {
    // The picture may look into the image's pixels: it goes first.
    picture_ = QImage();
    scaledPicture_ = QImage();
    image_.reset();
}

void VLImgView::buildPicture() {
    // The cached copy is recognised by its size alone, so it has to be dropped here or an old page
    // of equal size would be painted.
    scaledPicture_ = QImage();
    picture_ = wrapVLImage(image_.get());
    // Black-and-white pages are drawn from a grey copy, so that scaling smooths them.
    if (picture_.format() == QImage::Format_Mono)
        picture_ = picture_.convertToFormat(QImage::Format_Grayscale8);
}

int VLImgView::setImage(VLImage image) {
    VLImage copy = nullptr;
    // Cloned before anything is touched: a failure leaves the shown page and its zoom as they
    // were. The top origin lets wrapVLImage() share the pixels instead of making a flipped copy.
    const int result = VLBase_CloneImage(image, 0, VLBASE_IMGORIGIN_TOP, &copy);
    if (result != 0) return result;
    // Read before releaseImage() empties the picture.
    const QSize oldSize = picture_.isNull() ? QSize() : picture_.size();
    dragOver_ = false;
    panning_ = false;
    panAnchor_ = QPoint(-1, -1);
    releaseImage();
    image_.reset(copy);
    buildPicture();
    // A page of the same size keeps zoom and position, so replacing a 2000 by 3000 page with
    // another one does not jump back to the fitted view. The scale is then unchanged and is not
    // announced.
    if (picture_.isNull() || picture_.size() != oldSize) {
        fitToWindow();
        updateCursor();
        emitScale();
    }
    redraw();
    return 0;
}

int VLImgView::clearImage() {
    dragOver_ = false;
    panning_ = false;
    panAnchor_ = QPoint(-1, -1);
    releaseImage();
    hBarShown_ = false;
    vBarShown_ = false;
    content_ = ScrollRect{};
    updateCursor();
    redraw();
    emit scaleChanged(0);
    return 0;
}

int VLImgView::getImage(VLImage* image) {
    // The handle stays the view's property: the caller must not free it, and it is good only until
    // the page is replaced, cleared or turned a quarter. Without a page it is null and the answer
    // is still 0.
    if (!image) return 3;
    *image = image_.get();
    return 0;
}

void VLImgView::follow(const ShownPage* page) {
    // Drops the connections to the page followed so far, so that its later changes no longer draw
    // here. Following null stops there and leaves the picture as it is.
    if (followed_) disconnect(followed_, nullptr, this, nullptr);
    followed_ = page;
    if (!page) return;
    connect(page, &ShownPage::imageChanged, this, &VLImgView::drawFollowedPage);
    drawFollowedPage();
}

void VLImgView::drawFollowedPage() {
    VLImage drawn = followed_ ? followed_->drawnImage() : nullptr;
    // A page with nothing to draw and one that cannot be cloned both empty the view, rather than
    // leaving the previous page on show.
    if (!drawn || setImage(drawn) != 0) clearImage();
}

// ---- fitting and zoom ----

double VLImgView::scale() const {
    const int W = imageWidth();
    if (!content_.valid || W <= 0) return 0;
    // Worked out from the width alone: a page 1000 pixels wide shown 500 wide gives 0.5.
    return content_.width() / W;
}

void VLImgView::emitScale() {
    emit scaleChanged(scale());
}

void VLImgView::fitToWindow() {
    // The fitted picture needs no bars, and clampPicture() is not called here.
    hBarShown_ = false;
    vBarShown_ = false;
    content_ = view_geometry::fit(width(), height(), imageWidth(), imageHeight());
}

void VLImgView::clampPicture() {
    view_geometry::clamp(content_, width(), height(), bars_.scrollSize(), hBarShown_, vBarShown_);
}

// The caller has to set the bar flags beforehand, because clamping reads them. The scale is
// announced last, when the new rectangle is already painted. A null anchor means that no point was
// asked to hold still.
void VLImgView::applySize(double shownWidth, double shownHeight, const QPointF* anchor) {
    content_ = view_geometry::resized(content_, shownWidth, shownHeight, anchor);
    clampPicture();
    updateCursor();
    redraw();
    emitScale();
}

int VLImgView::fitWndSize() {
    if (isBusy() || !image_) return 1;
    fitToWindow();
    updateCursor();
    redraw();
    emitScale();
    return 0;
}

int VLImgView::fitWndWidth() {
    if (isBusy() || !image_) return 1;
    const view_geometry::WidthFit fitted = view_geometry::fitWidth(
        width(), height(), imageWidth(), imageHeight(), bars_.scrollSize(), barsEnabled_);
    // The width fits by definition, so only the vertical bar can be needed.
    hBarShown_ = false;
    vBarShown_ = fitted.vBar;
    applySize(fitted.size.width, fitted.size.height, nullptr);
    return 0;
}

int VLImgView::realSize() {
    if (isBusy() || !image_) return 1;
    const int W = imageWidth();
    const int H = imageHeight();
    const view_geometry::Bars bars =
        view_geometry::barsFor(W, H, width(), height(), bars_.scrollSize(), barsEnabled_);
    hBarShown_ = bars.h;
    vBarShown_ = bars.v;
    // One widget pixel for each image pixel, hence a scale of 1.
    applySize(W, H, nullptr);
    return 0;
}

int VLImgView::zoomIn(const QPoint* pos) {
    if (isBusy() || !image_ || !content_.valid) return 1;
    // Compared for equality, so Ctrl together with Shift does not count as Ctrl.
    const bool additive = QGuiApplication::keyboardModifiers() == Qt::ControlModifier;
    view_geometry::Size next;
    // When there is no further step the zoom stays as it is, and the answer is 0 rather than a
    // refusal.
    if (!view_geometry::zoomInSize(content_.width(), content_.height(), imageWidth(), imageHeight(), additive,
                                   &next))
        return 0;
    const view_geometry::Bars bars =
        view_geometry::barsFor(next.width, next.height, width(), height(), bars_.scrollSize(), barsEnabled_);
    hBarShown_ = bars.h;
    vBarShown_ = bars.v;
    const QPointF anchor = pos ? QPointF(*pos) : QPointF();
    applySize(next.width, next.height, pos ? &anchor : nullptr);
    return 0;
}

int VLImgView::zoomOut(const QPoint* pos) {
    if (isBusy() || !image_ || !content_.valid) return 1;
    // The fitted size is worked out afresh for the present window and given to the step below
    // along with the current one.
    const ScrollRect fitted = view_geometry::fit(width(), height(), imageWidth(), imageHeight());
    if (!fitted.valid) return 1;
    const bool additive = QGuiApplication::keyboardModifiers() == Qt::ControlModifier;
    view_geometry::Size next;
    if (!view_geometry::zoomOutSize(content_.width(), content_.height(), imageWidth(), imageHeight(),
                                    fitted.width(), fitted.height(), additive, &next))
        return 0;
    const view_geometry::Bars bars =
        view_geometry::barsFor(next.width, next.height, width(), height(), bars_.scrollSize(), barsEnabled_);
    hBarShown_ = bars.h;
    vBarShown_ = bars.v;
    const QPointF anchor = pos ? QPointF(*pos) : QPointF();
    applySize(next.width, next.height, pos ? &anchor : nullptr);
    return 0;
}

// ---- turning ----

int VLImgView::quarterTurn(bool left) {
    if (isBusy() || !image_) return 1;
    vl::ImagePtr turned;
    const int result = quarterTurned(image_.get(), left, &turned);
    if (result != 0) return result;
    // The turned page is already complete, so a failure above has cost nothing. The old pictures
    // and image go together here, before the new image moves in, so no picture is left looking at
    // freed pixels.
    releaseImage();
    image_ = std::move(turned);
    buildPicture();
    // Width and height have changed places, so the old rectangle no longer has the page's
    // proportions.
    fitToWindow();
    updateCursor();
    redraw();
    emitScale();
    return 0;
}

int VLImgView::rotateLeft() {
    return quarterTurn(true);
}

int VLImgView::rotateRight() {
    return quarterTurn(false);
}

int VLImgView::rotate180() {
    if (isBusy() || !image_) return 1;
    const int result = VLBase_ImageRotate180(image_.get(), nullptr);
    if (result != 0) return result;
    // The page is turned in its own memory, but a grey copy or a reduced one still shows it the
    // old way up. The size stays the same, so zoom and position are kept and no scale is
    // announced.
    buildPicture();
    redraw();
    return 0;
}

// ---- settings and look ----

int VLImgView::setColorInfoEnabled(bool enabled) {
    if (isBusy()) return 1;
    colorInfo_ = enabled;
    // A tip already on screen would otherwise stay until the next mouse move.
    QToolTip::hideText();
    updateCursor();
    return 0;
}

int VLImgView::setScrollBarEnabled(bool enabled) {
    if (lookRefused()) return 1;
    barsEnabled_ = enabled;
    return 0;
}

// ---- geometry helpers ----

int VLImgView::partAt(const QPoint& point) const {
    if (!mouseInside_ || isBusy()) return kNoPart;
    return bars_.partAt(barFrame(), point);
}

bool VLImgView::pixelUnder(const QPoint& point, QPoint* pixel) const {
    return view_geometry::pixelAt(content_, imageWidth(), imageHeight(), point, pixel);
}

void VLImgView::scrollContent(double dx, double dy) {
    if (!content_.valid) return;
    content_.moveBy(dx, dy);
    clampPicture();
}

void VLImgView::updateCursor() {
    // The hovered part is found anew, since the picture or the bars may have changed under a mouse
    // that did not move. Of the cases below, panning wins over a pressed bar or a drag, and the
    // cross needs a real pixel under the mouse.
    hoverPart_ = partAt(mousePoint_);
    QPoint pixel;
    if (panning_) {
        setCursor(Qt::ClosedHandCursor);
    } else if (pressedPart() != kNoPart || dragOver_) {
        setCursor(Qt::ArrowCursor);
    } else if (colorInfo_ && hasPicture() && hoverPart_ == kNoPart && mouseInside_ &&
               pixelUnder(mousePoint_, &pixel)) {
        setCursor(Qt::CrossCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

void VLImgView::redraw() {
    // Paints at once instead of queueing it, so the rectangle, bar flags and pictures must agree
    // with each other before this is called.
    repaint();
}

QString VLImgView::colorToolTip(int x, int y, QRgb colour) {
    const int r = qRed(colour);
    const int g = qGreen(colour);
    const int b = qBlue(colour);
    // Red 255, green 128 and blue 0 read as RGB(255, 128, 0) and HTML(#FF8000).
    return QString::asprintf("X: %d, Y: %d\nRGB(%d, %d, %d)\nHTML(#%02X%02X%02X)", x, y, r, g, b, r, g, b);
}

// ---- input ----

void VLImgView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    mousePoint_ = event->pos();
    const int part = partAt(event->pos());
    // Bars come first: a press on one never starts a pan, even though the picture may lie beneath
    // it.
    if (part != kNoPart) {
        pressBar(part, event->pos());
        updateCursor();
        redraw();
    } else if (hasPicture()) {
        panning_ = true;
        panAnchor_ = event->pos();
        updateCursor();
    }
}

void VLImgView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->pos();
    mousePoint_ = pos;
    if (dragSlider(pos)) {
        redraw();
    } else if (panning_) {
        // Moves by the distance since the last event: from anchor 100 to 130 is 30, and 130
        // becomes the next anchor. As the anchor follows the mouse even when clamping stops the
        // picture, turning back moves it right away.
        scrollContent(pos.x() - panAnchor_.x(), pos.y() - panAnchor_.y());
        redraw();
        panAnchor_ = pos;
        return;
    }
    hoverPart_ = partAt(pos);
    QPoint pixel;
    // While a slider is dragged the pressed part fails this test, so the code falls through to the
    // end and hides the tip.
    if (hasPicture() && !dragOver_ && pressedPart() == kNoPart && hoverPart_ == kNoPart &&
        pixelUnder(pos, &pixel)) {
        emit mousePos(pixel.x(), pixel.y());
        QRgb colour = 0;
        if (colorInfo_ && readVLImagePixel(image_.get(), pixel.x(), pixel.y(), &colour))
            QToolTip::showText(event->globalPos(), colorToolTip(pixel.x(), pixel.y(), colour), this);
        updateCursor();
        redraw();
        return;
    }
    emit mousePos(0, 0);
    QToolTip::hideText();
    updateCursor();
    redraw();
}

void VLImgView::mouseReleaseEvent(QMouseEvent* event) {
    // Remembered before releaseBar() forgets it. The busy states are ended before partAt() is
    // asked, because it finds nothing while the view is busy.
    const int pressed = pressedPart();
    dragOver_ = false;
    panning_ = false;
    releaseBar();
    panAnchor_ = QPoint(-1, -1);
    mousePoint_ = event->pos();
    if (mouseInside_) {
        const int part = partAt(event->pos());
        // An arrow steps only if the button comes up on the part where it went down. A step is a
        // tenth of the shown size, so 50 for a picture shown 500 wide.
        if (part == pressed && content_.valid)
            stepByArrow(part, content_.width() / 10, content_.height() / 10);
    }
    updateCursor();
    redraw();
}

void VLImgView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (isBusy()) return;
    mousePoint_ = event->pos();
    if (partAt(event->pos()) == kNoPart) {
        emit doubleClicked();
        return;
    }
    // Qt sends the second press of a double click only as this event, and the base class passes it
    // on to mousePressEvent(). Two quick clicks on an arrow therefore count as two.
    QWidget::mouseDoubleClickEvent(event);
}

void VLImgView::wheelEvent(QWheelEvent* event) {
    if (isBusy()) return;
    const QPoint pos = event->position().toPoint();
    mousePoint_ = pos;
    // Sideways wheels report their turn in x, with y at 0.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    const int part = partAt(pos);
    // These range tests rely on each bar's parts having consecutive numbers, from its track to its
    // last button.
    if (part >= kHTrack && part <= kRightButton) {
        // Turning the wheel up moves the content to the right, which brings its left side into
        // view.
        scrollContent(delta > 0 ? content_.width() / 10 : -content_.width() / 10, 0);
        redraw();
    } else if (part >= kVTrack && part <= kDownButton) {
        scrollContent(0, delta > 0 ? content_.height() / 10 : -content_.height() / 10);
        redraw();
    } else if (part == kCorner) {
        redraw();
    } else if (delta > 0) {
        // Away from the bars the wheel zooms, with the point under the mouse as the anchor.
        zoomIn(&pos);
    } else {
        zoomOut(&pos);
    }
}

void VLImgView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !isBusy()) emit escape();
    // Every key is accepted, so none travels on to the parent widget.
    event->accept();
}

void VLImgView::enterEvent(QEvent*) {
    mouseInside_ = true;
}

void VLImgView::leaveEvent(QEvent*) {
    panAnchor_ = QPoint(-1, -1);
    // Leaving ends a pan but not a press on a bar, which lasts until the button is released.
    panning_ = false;
    mouseInside_ = false;
    hoverPart_ = kNoPart;
    QToolTip::hideText();
    redraw();
    emit mousePos(0, 0);
}

void VLImgView::resizeEvent(QResizeEvent*) {
    dragOver_ = false;
    panning_ = false;
    panAnchor_ = QPoint(-1, -1);
    if (image_) {
        // A new window size always returns to the fitted view; a zoom chosen before is not kept.
        fitToWindow();
        emitScale();
    }
    updateCursor();
    update();
}

// ---- drag and drop ----

void VLImgView::dragEnterEvent(QDragEnterEvent* event) {
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "dragEnterEvent");
    // A drag without URLs is not accepted and leaves the view's state alone.
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    dragOver_ = true;
}

void VLImgView::dragMoveEvent(QDragMoveEvent*) {}

void VLImgView::dragLeaveEvent(QDragLeaveEvent*) {
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "dragLeaveEvent");
    dragOver_ = false;
}

void VLImgView::dropEvent(QDropEvent* event) {
    QStringList paths;
    // A URL that is not a local file becomes an empty string, so the list keeps one entry per URL,
    // in the same order.
    for (const QUrl& url : event->mimeData()->urls())
        paths << (url.isLocalFile() ? url.toLocalFile() : QString());
    // Cleared before the signal, so that a receiver acting on the drop at once does not meet a
    // view still marked as dragged over.
    dragOver_ = false;
    emit drop(event->source(), paths);
}

// ---- painting ----

void VLImgView::drawPicture(QPainter& painter) {
    const double shownWidth = content_.width();
    const double shownHeight = content_.height();
    if (shownWidth < picture_.width() && shownHeight < picture_.height()) {
        // Drawn smaller than real size: one smooth copy per zoom, so that repainting stays cheap.
        const QSize target(std::max(1, qRound(shownWidth)), std::max(1, qRound(shownHeight)));
        if (scaledPicture_.size() != target) {
            scaledPicture_ = scaleDown(picture_, target.width(), target.height());
            if (scaledPicture_.hasAlphaChannel())
                scaledPicture_ = scaledPicture_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        painter.drawImage(QPointF(content_.left, content_.top), scaledPicture_);
        return;
    }
    // The reduced copy is of no use at this zoom, so its memory is given back.
    scaledPicture_ = QImage();
    // Real size or larger: only the visible part is scaled.
    const QRectF target(content_.left, content_.top, shownWidth, shownHeight);
    const QRectF visible = target.intersected(QRectF(rect()));
    if (visible.isEmpty()) return;
    // Source pixels per shown pixel. The visible part is not empty, so neither divisor is zero.
    const double fx = picture_.width() / shownWidth;
    const double fy = picture_.height() / shownHeight;
    // A page 500 wide shown 1000 wide with its left edge at -100 has a factor of 0.5: the widget's
    // left edge shows source x = 50.
    const QRectF source((visible.left() - content_.left) * fx, (visible.top() - content_.top) * fy,
                        visible.width() * fx, visible.height() * fy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(visible, picture_, source);
}

void VLImgView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    if (!hasPicture()) return;
    drawPicture(painter);
    // Painted last, so the bars lie on top of the picture.
    bars_.paint(painter, barFrame(), pressedPart(), hoverPart_);
}
