// A VLImage seen as a QImage, for drawing pages with Qt.
#pragma once

#include <VLBase.h>

#include <QImage>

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
