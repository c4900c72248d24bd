#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>

// The picture dragged out of the page list: the page's thumbnail with the number of dragged pages in
// its centre; hotSpot receives the point the pointer holds (half the width, four fifths of the height).
QPixmap makeDragPicture(const QImage& thumbnail, int count, QPoint* hotSpot);
