// A VLImage seen as a QImage, for drawing pages with Qt, and a QImage made a VLImage again.
#pragma once

#include <VLBase.h>
#include <vl_image_ptr.h>

#include <QImage>
#include <QMetaType>

// VLImage handles travel in signals (an image handed over for the time of the emission); the record
// behind the handle stays opaque.
Q_DECLARE_OPAQUE_POINTER(VLImage)
Q_DECLARE_METATYPE(VLImage)

// A QImage over the image's own pixels, without copying, valid only while the image lives and is
// not changed: black-and-white with an explicit black (0) / white (1) table, grey, RGB and BGR
// (BGR888), BGRA (ARGB32) and RGBA (RGBA8888). A bottom-up image cannot be shared and comes back as
// an upright copy. A null QImage for a null or unreadable image.
QImage wrapVLImage(VLImage image);

// The same as a QImage that owns its pixels.
QImage copyVLImage(VLImage image);

// The colour of pixel (x, y), counted from the top of the picture: black or white for black-and-white,
// g,g,g for grey, R,G,B for the colour types whatever their byte order. False outside the image.
bool readVLImagePixel(VLImage image, int x, int y, QRgb* colour);

// A new top-down image holding a copy of the picture's pixels: black-and-white (with the black (0) /
// white (1) table), grey, RGB888 and RGBA8888 as they are, every other format converted to RGB first.
// Null for a null picture or when memory is short. The image's resolution is VLBase's default.
vl::ImagePtr copyQImage(const QImage& picture);
