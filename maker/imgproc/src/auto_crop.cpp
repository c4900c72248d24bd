#include "auto_crop.h"

#include "errors.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vl::imgproc {

namespace {

// Skew search: angles within this many degrees, corrections below the smallest one are not worth
// the resampling, and weaker detections are ignored.
constexpr float kSkewSweepDegrees = 10.0f;
constexpr float kSmallestCorrection = 0.1f;
constexpr float kLeastConfidence = 3.0f;
// The document must cover this share of the picture; smaller bright areas are not a page.
constexpr double kLeastDocumentShare = 0.1;
// A document covering at least this share of the picture has no frame around it.
constexpr double kNoFrameShare = 0.995;
// Ink on the page for the skew of frameless pages: darker than this.
constexpr int kInkLevel = 128;

struct Document {
    PixPtr mask; // 1 bit, set inside the document (its holes filled)
    BoxPtr box;
    double share = 0; // of the picture's area
    bool framed() const { return mask && share < kNoFrameShare; }
};

// The largest bright region of the picture, apart from specks narrower than noise.
Document findDocument(Pix* grey, int threshold, int noise) {
    Document document;
    PixPtr dark = checked(pixThresholdToBinary(grey, threshold + 1), "frame");
    PixPtr bright = checked(pixInvert(nullptr, dark.get()), "document");
    PixPtr opened = checked(pixOpenBrick(nullptr, bright.get(), noise, noise), "noise");
    PIXA* rawParts = nullptr;
    const CPtr<BOXA, boxaDestroy> boxes(pixConnComp(opened.get(), &rawParts, 8));
    const CPtr<PIXA, pixaDestroy> parts(rawParts);
    if (!boxes) return document;
    int largest = -1;
    l_int32 largestCount = 0;
    for (int i = 0; i < pixaGetCount(parts.get()); ++i) {
        PixPtr part(pixaGetPix(parts.get(), i, L_CLONE));
        l_int32 count = 0;
        pixCountPixels(part.get(), &count, nullptr);
        if (count > largestCount) {
            largestCount = count;
            largest = i;
        }
    }
    const double area = double(pixGetWidth(grey)) * pixGetHeight(grey);
    if (largest >= 0 && largestCount >= area * kLeastDocumentShare) {
        PixPtr part(pixaGetPix(parts.get(), largest, L_CLONE));
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes.get(), largest, &x, &y, &w, &h);
        PixPtr mask = checked(pixCreate(pixGetWidth(grey), pixGetHeight(grey), 1), "mask");
        pixRasterop(mask.get(), x, y, w, h, PIX_SRC, part.get(), 0, 0);
        PixPtr holes(pixHolesByFilling(mask.get(), 4));
        if (holes) pixOr(mask.get(), mask.get(), holes.get());
        l_int32 count = 0;
        pixCountPixels(mask.get(), &count, nullptr);
        document.mask = std::move(mask);
        document.box.reset(boxCreate(x, y, w, h));
        document.share = count / area;
    }
    return document;
}

// Skew of the lines in a 1-bit picture, in degrees; 0 when there is none worth correcting. Searched at
// half resolution, which keeps the confidence of short lines of small print.
float skewOf(Pix* lines) {
    l_float32 angle = 0, confidence = 0;
    if (pixFindSkewSweepAndSearch(lines, &angle, &confidence, 2, 1, kSkewSweepDegrees, 1.0f, 0.01f) != 0)
        return 0;
    if (confidence < kLeastConfidence || std::fabs(angle) < kSmallestCorrection) return 0;
    return angle;
}

// The document's outline as a convex polygon: the hull of the leftmost and rightmost set pixel of
// every row, filled row by row.
PixPtr convexOutline(Pix* mask) {
    const int width = pixGetWidth(mask), height = pixGetHeight(mask);
    const int wpl = pixGetWpl(mask);
    const l_uint32* lines = pixGetData(mask);
    struct Point {
        double x, y;
    };
    std::vector<Point> points;
    for (int y = 0; y < height; ++y) {
        const l_uint32* line = lines + size_t(y) * wpl;
        int left = -1, right = -1;
        for (int x = 0; x < width; ++x)
            if (GET_DATA_BIT(line, x)) {
                if (left < 0) left = x;
                right = x;
            }
        if (left < 0) continue;
        points.push_back({double(left), double(y)});
        if (right != left) points.push_back({double(right), double(y)});
    }
    PixPtr outline = checked(pixCreate(width, height, 1), "outline");
    if (points.empty()) return outline;
    // Andrew's monotone chain; points are sorted by y, then x.
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
    auto cross = [](const Point& o, const Point& a, const Point& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Point> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k > 1 ? k - 1 : k);
    // Each row is filled between the leftmost and rightmost crossing of the hull's edges.
    for (int y = 0; y < height; ++y) {
        double left = width, right = -1;
        for (size_t i = 0; i < hull.size(); ++i) {
            const Point& a = hull[i];
            const Point& b = hull[(i + 1) % hull.size()];
            if ((y < a.y && y < b.y) || (y > a.y && y > b.y)) continue;
            if (a.y == b.y) {
                left = std::min({left, a.x, b.x});
                right = std::max({right, a.x, b.x});
                continue;
            }
            const double x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (right < left) continue;
        const int from = std::max(0, int(std::floor(left))), to = std::min(width - 1, int(std::ceil(right)));
        pixRasterop(outline.get(), from, y, to - from + 1, 1, PIX_SET, nullptr, 0, 0);
    }
    return outline;
}

// The paper's colour: the median of the document's pixels, most of which are paper.
l_uint32 paperColour(Pix* picture, Pix* mask) {
    if (pixGetDepth(picture) == 8) {
        l_float32 value = 255;
        pixGetRankValueMasked(picture, mask, 0, 0, 2, 0.5f, &value, nullptr);
        return l_uint32(value);
    }
    l_float32 r = 255, g = 255, b = 255;
    pixGetRankValueMaskedRGB(picture, mask, 0, 0, 2, 0.5f, &r, &g, &b);
    l_uint32 colour = 0;
    composeRGBPixel(l_int32(r), l_int32(g), l_int32(b), &colour);
    return colour;
}

l_uint32 white(Pix* picture) {
    return pixGetDepth(picture) == 8 ? 255 : 0xFFFFFF00;
}

} // namespace

ImagePtr autoCrop(VLImage source, const AutoCropOptions& options) {
    const ImageRows rows = rowsOf(source);
    uint32_t xDpi = 0, yDpi = 0;
    VLBase_GetImageDpi(source, &xDpi, &yDpi);
    const int threshold = std::clamp(options.threshold, 0, 254);
    const int noise = std::clamp(options.noise, 1, 80);
    const int indent = std::clamp(options.indent, 0, 20);

    // Work in grey or colour; black-and-white pages become grey and return to 1 bit at the end.
    PixPtr picture = pixFromImage(source);
    if (pixGetDepth(picture.get()) == 1) picture = greyOf(picture.get());
    PixPtr grey = greyOf(picture.get());
    Document document = findDocument(grey.get(), threshold, noise);

    if (options.deskew) {
        float angle = 0;
        if (document.framed()) {
            angle = skewOf(document.mask.get());
        } else {
            PixPtr ink = checked(pixThresholdToBinary(grey.get(), kInkLevel), "ink");
            angle = skewOf(ink.get());
        }
        if (angle != 0) {
            // A framed page turns within its frame; a frameless page gets paper in its new corners.
            const l_int32 incolor = document.framed() ? L_BRING_IN_BLACK : L_BRING_IN_WHITE;
            picture = checked(
                pixRotate(picture.get(), angle * float(M_PI / 180.0), L_ROTATE_AREA_MAP, incolor, 0, 0),
                "rotation");
            grey = greyOf(picture.get());
            document = findDocument(grey.get(), threshold, noise);
        }
    }

    if (options.fillBlank && document.framed()) {
        PixPtr keep = options.convex ? convexOutline(document.mask.get())
                                     : checked(pixClone(document.mask.get()), "outline");
        PixPtr frame = checked(pixInvert(nullptr, keep.get()), "frame");
        const l_uint32 colour =
            options.autoColor ? paperColour(picture.get(), document.mask.get()) : white(picture.get());
        pixSetMasked(picture.get(), frame.get(), colour);
    }

    if (options.crop && document.framed()) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxGetGeometry(document.box.get(), &x, &y, &w, &h);
        // The indent is skipped where it would leave nothing.
        const int cut = w > 2 * indent && h > 2 * indent ? indent : 0;
        BoxPtr box(boxCreate(x + cut, y + cut, w - 2 * cut, h - 2 * cut));
        picture = checked(pixClipRectangle(picture.get(), box.get(), nullptr), "crop");
    }
    return imageFromPix(picture.get(), rows.info.type, xDpi, yDpi);
}

} // namespace vl::imgproc
