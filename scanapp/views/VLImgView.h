#pragma once

#include "PagedWidget.h"
#include "ViewGeometry.h"

#include <VLBase.h>
#include <vl_image_ptr.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QStringList>

// The page viewer: one page picture drawn fitted, to the width, at real size or zoomed (up to 20
// times), panned with the mouse, turned, with self-drawn scroll bars in the page list's look, the
// image pixel under the mouse reported and optionally its colour in a tool tip. Files dropped on it go
// to the owner. The viewer keeps its own copy of the page.
// Operations answer 0 done, 1 refused (busy with a press, pan or drag, or no image), 3 invalid
// argument, or a VLBase result.
class ShownPage;

class VLImgView : public PagedWidget {
    Q_OBJECT

public:
    explicit VLImgView(QWidget* parent = nullptr);
    ~VLImgView() override;

    // Copies the image (same type, top-down rows); the caller keeps its own. A picture of the size
    // shown before keeps zoom and position, another size is fitted. Works while busy.
    int setImage(VLImage image);
    int clearImage();
    // The viewer's own image, or null; it stays the viewer's.
    int getImage(VLImage* image);
    // Draws the page on screen (its preview while there is one) from now on, a copy again after each
    // of its changes, until it goes or another is followed; null: only what setImage gives.
    void follow(const ShownPage* page);

    int fitWndSize();
    int fitWndWidth();
    int realSize();
    // One zoom step; pos keeps the image point under it in place, null keeps the centre.
    int zoomIn(const QPoint* pos = nullptr);
    int zoomOut(const QPoint* pos = nullptr);
    // Quarter turns swap width and height and the two resolutions, then fit; a failed turn keeps the
    // old image. The half turn keeps zoom and position.
    int rotateLeft();
    int rotateRight();
    int rotate180();

    int setColorInfoEnabled(bool enabled);
    // The colour around the picture: light grey unless the owner sets another.
    void setBackground(const QColor& colour);
    // Whether the scroll bars may show; only before an image is held. The bars' look: PagedWidget.
    int setScrollBarEnabled(bool enabled);

    // Read-only views for the owner and tests.
    bool isBusy() const override { return pressedPart() != kNoPart || panning_ || dragOver_; }
    bool isPanning() const { return panning_; }
    bool colorInfoEnabled() const { return colorInfo_; }
    ScrollRect pictureRect() const { return content_; }
    // Shown width divided by the image width; 0 without a picture.
    double scale() const;
    int hoveredPart() const { return hoverPart_; }

    // The colour tool tip of a pixel.
    static QString colorToolTip(int x, int y, QRgb colour);

signals:
    void escape();
    void doubleClicked();
    void mousePos(int x, int y);
    void scaleChanged(double scale);
    void drop(const QObject* source, const QStringList& fileNames);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

protected:
    bool holdsContent() const override { return bool(image_); }
    void lookChanged() override { redraw(); }
    void scrollContent(double dx, double dy) override;

private:
    bool hasPicture() const { return image_ && !picture_.isNull() && content_.valid; }
    int imageWidth() const;
    int imageHeight() const;
    void releaseImage();
    void buildPicture();
    void fitToWindow();
    void applySize(double width, double height, const QPointF* anchor);
    void clampPicture();
    int partAt(const QPoint& point) const;
    bool pixelUnder(const QPoint& point, QPoint* pixel) const;
    void updateCursor();
    void redraw();
    void emitScale();
    int quarterTurn(bool left);
    void drawFollowedPage();
    void drawPicture(QPainter& painter);

    bool barsEnabled_ = false;
    bool mouseInside_ = false;
    QPoint mousePoint_{-1, -1}; // last mouse position seen, widget coordinates
    vl::ImagePtr image_;
    QImage picture_;
    QImage scaledPicture_; // the picture at the shown size while it is drawn smaller than real size
    int hoverPart_ = kNoPart;
    bool colorInfo_ = false;
    bool panning_ = false;
    QPoint panAnchor_{-1, -1};
    bool dragOver_ = false;
    QColor background_;
    QPointer<const ShownPage> followed_;
};
