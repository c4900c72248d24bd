// A preview of the colour adjustment dialog: keeps its own copy of the image it is given and shows it
// scaled to fit.
#pragma once

#include "ImageHandle.h"

#include <QWidget>

class AdjustPreview : public QWidget {
    Q_OBJECT
public:
    explicit AdjustPreview(QWidget* parent = nullptr);
    ~AdjustPreview() override;

    // 0 done, 3 no image, another code when the copy cannot be made.
    int setImage(VLImage image);
    // Lends the preview's own image (null when there is none); 0, or 1 without an image.
    int getImage(VLImage* image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VLImagePtr shown;
};
