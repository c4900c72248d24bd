/*
 * Builds small images pixel by pixel from a colour function and delivers hand-made mouse events to
 * widgets. makeImage lets the library allocate, then asks it for the row step and the data pointer
 * before writing. The events go through QApplication::sendEvent, which has them handled before it
 * returns, so a test can look at the widget right after the call.
 */
#include "ViewTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

ImagePtr makeImage(uint32_t type, int width, int height, const std::function<QRgb(int x, int y)>& colour) {
    VLImage image = nullptr;
    if (VLBase_CreateImage(uint32_t(width), uint32_t(height), type, VLBASE_IMGORIGIN_TOP, &image) != 0)
        return {};
    VLImageInfo info{};
    uint8_t* data = nullptr;
    VLBase_GetImageInfo(image, &info);
    VLBase_GetImageData(image, &data);
    for (int y = 0; y < height; ++y) {
        // Rows may be padded, so they are found by widthStep and not by width times pixel size.
        uint8_t* row = data + size_t(y) * info.widthStep;
        for (int x = 0; x < width; ++x) {
            const QRgb c = colour(x, y);
            const uint8_t r = uint8_t(qRed(c)), g = uint8_t(qGreen(c)), b = uint8_t(qBlue(c));
            switch (type) {
            case VLBASE_IMGTYPE_BINARY:
                // Eight pixels to a byte, the leftmost in the highest bit: x = 10 sets 0x20 in
                // byte 1. Black pixels leave their bit as it was created.
                if (r >= 128) row[x / 8] |= uint8_t(0x80 >> (x % 8));
                break;
            case VLBASE_IMGTYPE_GRAY:
                row[x] = r;
                break;
            case VLBASE_IMGTYPE_BGR:
                row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = r;
                break;
            case VLBASE_IMGTYPE_RGB:
                row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = b;
                break;
            case VLBASE_IMGTYPE_BGRA:
                row[4 * x] = b, row[4 * x + 1] = g, row[4 * x + 2] = r, row[4 * x + 3] = 255;
                break;
            case VLBASE_IMGTYPE_RGBA:
                row[4 * x] = r, row[4 * x + 1] = g, row[4 * x + 2] = b, row[4 * x + 3] = 255;
                break;
            }
        }
    }
    return ImagePtr(image);
}

void sendEnter(QWidget& widget) {
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&widget, &enter);
}

void sendMove(QWidget& widget, const QPoint& pos, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

void sendPress(QWidget& widget, const QPoint& pos, Qt::MouseButton button) {
    QMouseEvent press(QEvent::MouseButtonPress, pos, widget.mapToGlobal(pos), button, button, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

void sendRelease(QWidget& widget, const QPoint& pos, Qt::MouseButton button) {
    // The button state of a release no longer holds the released button, while that of a press
    // already holds the pressed one.
    QMouseEvent release(QEvent::MouseButtonRelease, pos, widget.mapToGlobal(pos), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

void sendWheel(QWidget& widget, const QPoint& pos, int delta) {
    // The delta goes in as the angle delta, where 120 is one notch of a common wheel; the pixel
    // delta stays empty.
    QWheelEvent wheel(QPointF(pos), QPointF(widget.mapToGlobal(pos)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &wheel);
}
