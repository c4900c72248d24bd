#pragma once

#include <VLBase.h>
#include <vl_image_ptr.h>

#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>

// An owned VLImage for tests.
using ImagePtr = vl::ImagePtr;

// A top-down image of the type whose pixels come from the function (red, green, blue of each pixel;
// black-and-white takes red ≥ 128 as white, grey takes red).
ImagePtr makeImage(
    uint32_t type, int width, int height,
    const std::function<QRgb(int x, int y)>& colour = [](int, int) { return qRgb(0, 0, 0); });

// Tells the widget the mouse came in, as the window system would.
void sendEnter(QWidget& widget);
// Mouse events sent straight to the widget.
void sendMove(QWidget& widget, const QPoint& pos, Qt::MouseButtons buttons = Qt::NoButton);
void sendPress(QWidget& widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);
void sendRelease(QWidget& widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);
void sendWheel(QWidget& widget, const QPoint& pos, int delta);
