#pragma once

#include "StretchRect.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <memory>

class QPainter;

// Scroll-bar part codes shared by the page widgets.
enum ScrollBarPart {
    kNoPart = 0,
    kHTrack = 1,
    kHSlider = 2,
    kLeftButton = 3,
    kRightButton = 4,
    kVTrack = 5,
    kVSlider = 6,
    kUpButton = 7,
    kDownButton = 8,
    kCorner = 9
};

// What the bars of one widget show: its size, which bars are shown, and where the scrolled content
// (list content or page picture) lies along each axis, in widget coordinates.
struct ScrollBarFrame {
    int width = 0;
    int height = 0;
    bool hShown = false;
    bool vShown = false;
    double left = 0;
    double contentWidth = 0;
    double top = 0;
    double contentHeight = 0;
};

// The self-drawn scroll bars of the page list and the page viewer: their look (pictures with stretch
// parts, thickness, minimum slider length), part rectangles, hit test, slider arithmetic and painting.
class PageScrollBars {
public:
    enum class Arrow { Left = 0, Right = 1, Up = 2, Down = 3 };

    PageScrollBars() = default;
    PageScrollBars(const PageScrollBars&) = delete;
    PageScrollBars& operator=(const PageScrollBars&) = delete;

    int scrollSize() const { return scrollSize_; }
    int minSliderLength() const { return minSliderLength_; }
    // Whether a value is in the range its setter takes (10..20, 8..64).
    static bool validScrollSize(int size) { return size >= 10 && size <= 20; }
    static bool validMinSliderLength(int length) { return length >= 8 && length <= 64; }
    void setScrollSize(int size) { scrollSize_ = size; }
    void setMinSliderLength(int length) { minSliderLength_ = length; }

    // Picture setters: null deletes the picture held in that place; a copy that is a null QImage is
    // discarded and the old picture kept. A stretch rectangle outside its picture stretches it whole.
    void setCorner(const QImage* image);
    void setHTrack(const QImage* image, const StretchRect* rect);
    void setVTrack(const QImage* image, const StretchRect* rect);
    void setArrow(Arrow arrow, const QImage* normal, const QImage* hot, const QImage* push);
    void setHSlider(std::array<const QImage*, 3> images, std::array<const StretchRect*, 3> rects);
    void setVSlider(std::array<const QImage*, 3> images, std::array<const StretchRect*, 3> rects);

    QRect hBarRect(const ScrollBarFrame& frame) const;
    QRect leftButtonRect(const ScrollBarFrame& frame) const;
    QRect rightButtonRect(const ScrollBarFrame& frame) const;
    QRect hSliderRect(const ScrollBarFrame& frame) const;
    QRect vBarRect(const ScrollBarFrame& frame) const;
    QRect topButtonRect(const ScrollBarFrame& frame) const;
    QRect bottomButtonRect(const ScrollBarFrame& frame) const;
    QRect vSliderRect(const ScrollBarFrame& frame) const;
    QRect cornerRect(const ScrollBarFrame& frame) const;

    // Part under the point among the shown bars: slider, buttons, track of the horizontal bar, then
    // of the vertical bar, then the corner; kNoPart elsewhere.
    int partAt(const ScrollBarFrame& frame, const QPoint& point) const;

    // How far the content moves (towards the start) when a slider is dragged by `moved` pixels.
    // A minimum-length slider that fills its whole track cannot move.
    double sliderDragDistance(const ScrollBarFrame& frame, bool horizontal, int moved) const;

    // Draws the shown bars; the pressed and hovered parts choose normal, hot or pushed pictures.
    void paint(QPainter& painter, const ScrollBarFrame& frame, int pressedPart, int hoverPart) const;

    // Draws a picture into the target, stretching only the stretch part (corners keep their size).
    static void drawNinePatch(QPainter& painter, const QRect& target, const QImage& picture,
                              const QRect& stretch);

private:
    struct LookPicture {
        std::unique_ptr<QImage> image;
        QRect stretch;
    };

    static void takePicture(std::unique_ptr<QImage>& slot, QRect* stretch, const QImage* image,
                            const StretchRect* rect);
    static void setSlider(LookPicture (&slider)[3], std::array<const QImage*, 3> images,
                          std::array<const StretchRect*, 3> rects);
    int stateOf(int part, int firstPart, int pressedPart, int hoverPart) const;

    int scrollSize_ = 10;
    int minSliderLength_ = 8;
    std::unique_ptr<QImage> arrows_[12]; // left, right, up, down; each normal, hot, pushed
    LookPicture hTrack_;
    LookPicture hSlider_[3];
    LookPicture vTrack_;
    LookPicture vSlider_[3];
    std::unique_ptr<QImage> corner_;
};
