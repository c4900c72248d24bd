// Draws the example pictures of the automatic crop dialog into the folder given as the only argument:
// synthetic scanned pages on a dark frame ("before"), processed by VLImgProc as the dialog's options
// would process them ("after"), each scaled to fit the dialog's 100 x 100 labels, and the arrow
// between them.
#include "VLImageQt.h"

#include <VLBase.h>
#include <VLImgProc.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr int kPageSide = 400; // processed at this size, then scaled down
constexpr int kExampleSide = 100;
constexpr int kArrowSide = 30;
const QColor kFrame(20, 20, 20);

// A page of grey "text lines" on paper of the given colour, drawn along the outline.
QImage pageOnFrame(const QPainterPath& outline, const QColor& paper, double angle) {
    QImage page(kPageSide, kPageSide, QImage::Format_RGB888);
    page.fill(kFrame);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the page centre, turns, and moves back, so the sheet turns about (200,
    // 200) and not about the top-left corner.
    painter.translate(kPageSide / 2.0, kPageSide / 2.0);
    painter.rotate(angle);
    painter.translate(-kPageSide / 2.0, -kPageSide / 2.0);
    painter.fillPath(outline, paper);
    // Keeps the lines off the frame: in the notched sheet the line at y = 200 would run from x =
    // 90 to 286, but the paper ends there at 270.
    painter.setClipPath(outline);
    const QRectF box = outline.boundingRect();
    // For an outline from 50 to 350 the lines start at 90, 112 and so on up to 310: eleven in all,
    // the last ending at 318.
    for (double y = box.top() + 40; y < box.bottom() - 30; y += 22) {
        // A step of 22 shifts the remainder by one per line, so every third line is short: of
        // those at 90, 112, 134 and 156, the first and the fourth.
        const double width = (int(y) % 3 == 0) ? box.width() * 0.5 : box.width() * 0.7;
        painter.fillRect(QRectF(box.left() + 30, y, width, 8), QColor(90, 90, 90));
    }
    return page;
}

QPainterPath rectanglePath(const QRectF& rect) {
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// A sheet with a notch cut into its right edge: its outline is concave.
QPainterPath notchedPath() {
    QPainterPath path;
    path.moveTo(60, 50);
    path.lineTo(340, 50);
    path.lineTo(340, 160);
    path.lineTo(270, 200);
    path.lineTo(340, 240);
    path.lineTo(340, 350);
    path.lineTo(60, 350);
    path.closeSubpath();
    return path;
}

struct VLImageOwner {
    VLImage image = nullptr;
    ~VLImageOwner() {
        if (image) VLBase_DestroyImage(image);
    }
};

// The page processed by the automatic crop; the page itself when the library gives nothing.
QImage processed(const QImage& page, bool crop, bool deskew, bool fillBlank, bool convex, bool autoColor) {
    // The non-const bits() call below detaches pixels from page, so the caller's picture keeps its
    // own data. Declared before source, pixels also outlives the image created from its buffer.
    QImage pixels = page.convertToFormat(QImage::Format_RGB888);
    VLImageInfo info{uint32_t(pixels.width()), uint32_t(pixels.height()), VLBASE_IMGTYPE_RGB,
                     uint32_t(pixels.bytesPerLine()), VLBASE_IMGORIGIN_TOP};
    VLImageOwner source;
    if (VLBase_CreateImageWithData(pixels.bits(), &info, &source.image) != 0) return page;
    VLImgProcAutoCropParam param{};
    param.convex = convex;
    param.autoColor = autoColor;
    param.threshold = 40.0;
    param.noise = 8;
    param.indent = 5;
    param.reserved1 = 1;
    VLImageOwner result;
    // A failure code and a missing result both fall back to the page, so the exit status of main
    // tells about writing the files and not about processing them.
    if (VLImgProc_ImageAutoCrop(source.image, crop, deskew, fillBlank, &param, info.width, info.height,
                                info.type, 1, &result.image) != 0 ||
        !result.image)
        return page;
    return copyVLImage(result.image);
}

bool save(const QString& folder, const char* name, const QImage& picture) {
    // The longer side becomes 100: the 400 x 400 pages shrink to 100 x 100, and a 280 x 300 result
    // would become 93 x 100.
    const QImage small =
        picture.scaled(kExampleSide, kExampleSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QString path = QDir(folder).filePath(QLatin1String(name));
    if (small.save(path, "PNG")) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

QImage arrowPicture() {
    QImage arrow(kArrowSide, kArrowSide, QImage::Format_ARGB32);
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(3, 12);
    path.lineTo(16, 12);
    path.lineTo(16, 5);
    path.lineTo(27, 15);
    path.lineTo(16, 25);
    path.lineTo(16, 18);
    path.lineTo(3, 18);
    path.closeSubpath();
    painter.fillPath(path, QColor(40, 110, 200));
    return arrow;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    const QImage black = pageOnFrame(rectanglePath(QRectF(60, 50, 280, 300)), Qt::white, 0);
    // Centred on (200, 200) and turned by 8 degrees, the sheet reaches about 149 pixels sideways
    // and 162 up and down, so its corners stay inside the 400 pixel page.
    const QImage skewed = pageOnFrame(rectanglePath(QRectF(70, 55, 260, 290)), Qt::white, 8);
    const QImage notched = pageOnFrame(notchedPath(), Qt::white, 0);
    const QImage tinted = pageOnFrame(rectanglePath(QRectF(60, 50, 280, 300)), QColor(250, 232, 170), 0);

    const QImage arrow = arrowPicture();
    // Saved directly, since save() would enlarge the 30 pixel arrow to 100.
    bool ok = arrow.save(QDir(folder).filePath(QStringLiteral("example_arrow.png")), "PNG");
    // With &= on a bool the right side is still evaluated, so one file that cannot be written does
    // not keep the later ones from being tried.
    ok &= save(folder, "example_black_before.png", black);
    ok &= save(folder, "example_crop_after.png", processed(black, true, false, false, true, true));
    ok &= save(folder, "example_black_after.png", processed(black, false, false, true, true, true));
    ok &= save(folder, "example_deskew_before.png", skewed);
    ok &= save(folder, "example_deskew_after.png", processed(skewed, false, true, true, true, true));
    ok &= save(folder, "example_fillblack_before.png", notched);
    // This pair differs only in convex, and the fillcolor pair below only in autoColor, so each
    // shows the effect of a single option.
    ok &= save(folder, "example_fillblack_convex.png", processed(notched, false, false, true, true, false));
    ok &= save(folder, "example_fillblack_concave.png", processed(notched, false, false, true, false, false));
    ok &= save(folder, "example_fillcolor_before.png", tinted);
    ok &= save(folder, "example_fillcolor_auto.png", processed(tinted, false, false, true, true, true));
    ok &= save(folder, "example_fillcolor_default.png", processed(tinted, false, false, true, true, false));
    return ok ? 0 : 1;
}
