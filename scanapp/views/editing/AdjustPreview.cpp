/*
 * Holds one cloned image and redraws it from that clone on each paint, so the caller may release
 * its own after setImage.
 */
#include "AdjustPreview.h"

#include "VLImageQt.h"

#include <QPainter>

AdjustPreview::AdjustPreview(QWidget* parent) : QWidget(parent) {}

AdjustPreview::~AdjustPreview() = default;

int AdjustPreview::setImage(VLImage image) {
    if (!image) return 3;
    VLImage copy = nullptr;
    const int result = VLBase_CloneImage(image, 0, 0, &copy);
    if (result != 0) return result;
    // Replaced only once the clone has succeeded; a failure keeps the previous picture.
    shown.reset(copy);
    update();
    return 0;
}

int AdjustPreview::getImage(VLImage* image) {
    if (!image) return 3;
    *image = shown.get();
    return shown ? 0 : 1;
}

void AdjustPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const QImage picture = wrapVLImage(shown.get());
    if (picture.isNull()) return;
    // Enlarges as well as shrinks: 100 × 50 in a 300 × 300 widget becomes 300 × 150, starting at y
    // = 75.
    const QSize fitted = picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
}
