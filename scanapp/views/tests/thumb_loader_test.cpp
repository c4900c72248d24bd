// The loader thread: thumbnails made at the item size, zoom steps and reloads, removal during loads.
#include "ThumbTestSupport.h"
#include "VLImageQt.h"
#include "page_file.h"

#include <VLImgFmt.h>
#include <vl_image_ptr.h>

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class ThumbLoaderTest : public testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test tries to write pages
    // into a directory that was not created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QTemporaryDir dir;
};

// An item can answer itemImageInfo before its picture exists, so a valid size is what marks a
// loaded thumbnail. The && reads the size only after the call succeeded, which lets waitFor poll
// this function from the moment an item is added.
bool thumbnailOf(VLImgThumb& list, int index, int* width, int* height, QSize* size) {
    return list.itemImageInfo(index, width, height, size) && size->isValid();
}

TEST_F(ThumbLoaderTest, LargePageGetsThumbnailAtItemSizeAndKeepsFullSize) {
    PageList pageList; // outlives its widget
    VLImgThumb list{pageList};
    const QString page = writePage(dir, "big.png", 620, 877);
    ASSERT_EQ(list.addItem(page, false), 0);
    int width = 0;
    int height = 0;
    QSize size;
    ASSERT_TRUE(waitFor([&] { return thumbnailOf(list, 0, &width, &height, &size); }));
    EXPECT_EQ(width, 620);
    EXPECT_EQ(height, 877);
    EXPECT_EQ(size, QSize(84, 120)); // 620 × 120 / 877 by integer division
}

TEST_F(ThumbLoaderTest, EveryQueuedFileGetsItsThumbnail) {
    PageList pageList; // outlives its widget
    VLImgThumb list{pageList};
    const QStringList pages = writePages(dir, 12);
    ASSERT_EQ(list.addItems(pages, false), 0);
    // The check gives up at the first item without a thumbnail and is asked again by waitFor, so
    // it turns true only when one pass finds all twelve loaded.
    ASSERT_TRUE(waitFor([&] {
        for (int i = 0; i < pages.size(); ++i) {
            int w = 0;
            int h = 0;
            QSize size;
            if (!thumbnailOf(list, i, &w, &h, &size)) return false;
        }
        return true;
    }));
    // Every picture has arrived by now, so an entry still counted here would be a second load of a
    // listed file.
    EXPECT_EQ(list.pendingLoadCount(), 0);
}

TEST_F(ThumbLoaderTest, ZoomStepsAndLimits) {
    PageList pageList; // outlives its widget
    VLImgThumb list{pageList};
    EXPECT_EQ(list.zoomInItems(), 1); // empty list
    ASSERT_EQ(list.addItem(writePage(dir, "a.png"), false), 0);
    std::vector<int> sizes;
    // The loop ends at the first non-zero answer, so the upper limit itself stops it. The expected
    // values fit a growth by a fifth cut to whole pixels: 120 gives 144, then 172.8 becomes 172,
    // 206.4 becomes 206, and 247.2 is held at 240.
    while (list.zoomInItems() == 0)
        sizes.push_back(list.itemSize());
    EXPECT_EQ(sizes, (std::vector<int>{144, 172, 206, 240}));
    ASSERT_EQ(list.removeAllItems(), 0);
    // The list was emptied first because setItemSize is refused with 1 while items are listed. The
    // way down then starts from 120 again instead of 240.
    ASSERT_EQ(list.setItemSize(120), 0);
    ASSERT_EQ(list.addItem(writePage(dir, "b.png"), false), 0);
    sizes.clear();
    // The steps down are not the steps up reversed: 120 goes to 99, not 100. The last step from 68
    // lands on the lower limit of 60, and the call after it ends the loop.
    while (list.zoomOutItems() == 0)
        sizes.push_back(list.itemSize());
    EXPECT_EQ(sizes, (std::vector<int>{99, 82, 68, 60}));
}

TEST_F(ThumbLoaderTest, ZoomReloadsThumbnailsAtNewSize) {
    PageList pageList; // outlives its widget
    VLImgThumb list{pageList};
    ASSERT_EQ(list.addItem(writePage(dir, "wide.png", 300, 200), false), 0);
    int w = 0;
    int h = 0;
    QSize size;
    // The longer side takes the item size: 300 x 200 at 120 gives a height of 200 * 120 / 300 =
    // 80.
    ASSERT_TRUE(waitFor([&] { return thumbnailOf(list, 0, &w, &h, &size) && size == QSize(120, 80); }));
    ASSERT_EQ(list.zoomInItems(), 0);
    // A valid size alone could still be that of the old thumbnail, so the wait asks for the new
    // one: 200 * 144 / 300 = 96.
    EXPECT_TRUE(waitFor([&] { return thumbnailOf(list, 0, &w, &h, &size) && size == QSize(144, 96); }));
}

TEST_F(ThumbLoaderTest, RenamedItemLoadsItsNewFile) {
    PageList pageList; // outlives its widget
    VLImgThumb list{pageList};
    ASSERT_EQ(list.addItem(writePage(dir, "first.png", 30, 20), false), 0);
    int w = 0;
    int h = 0;
    QSize size;
    ASSERT_TRUE(waitFor([&] { return thumbnailOf(list, 0, &w, &h, &size); }));
    ASSERT_EQ(list.renameItem(0, writePage(dir, "second.png", 50, 60)), 0);
    // The first file's 30 x 20 may still be reported just after the rename, so the wait is for the
    // second file's own measures. itemImageInfo stands first in the && because it fills w and h
    // for the comparisons.
    EXPECT_TRUE(waitFor([&] { return list.itemImageInfo(0, &w, &h, &size) && w == 50 && h == 60; }));
}

TEST_F(ThumbLoaderTest, UnreadableFileKeepsItemWithoutThumbnail) {
    PageList pageList; // outlives its widget
    VLImgThumb list{pageList};
    // The file starts as a readable picture despite its name, so that it is accepted into the
    // list. It is spoiled further down.
    const QString page = writePage(dir, "broken.png");
    const QString good = writePage(dir, "good.png");
    ASSERT_EQ(list.addItems(QStringList{page, good}, false), 0);
    int w = 0;
    int h = 0;
    QSize size;
    ASSERT_TRUE(waitFor([&] { return thumbnailOf(list, 1, &w, &h, &size); }));
    // Spoil the first file and load it again: it keeps its old picture and nothing breaks.
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("garbage");
    // QFile buffers what is written. Closing it puts the bytes on disk before the refresh lets the
    // loader thread open the same file.
    file.close();
    ASSERT_EQ(list.refreshItem(0), 0);
    ASSERT_TRUE(waitFor([&] { return list.pendingLoadCount() == 0; }));
    EXPECT_EQ(pageList.count(), 2);
}

TEST_F(ThumbLoaderTest, RemovingAndDestroyingDuringLoadsIsSafe) {
    const QStringList pages = writePages(dir, 20);
    // Each round lists the same files in a new widget and lets it go out of scope without waiting
    // for the loads, so the destructor meets a loader that may still be busy.
    for (int round = 0; round < 3; ++round) {
        PageList pageList; // outlives its widget
        VLImgThumb list{pageList};
        ASSERT_EQ(list.addItems(pages, false), 0);
        ASSERT_EQ(list.removeItems({0, 5, 10}), 0);
        // Removed pages leave the queue; the rest stay listed in order.
        for (int removed : {0, 5, 10})
            EXPECT_FALSE(list.pendingLoads().contains(pages[removed])) << removed;
        // The expected list is cut from the highest index down. Taking out 0 first would shift the
        // rest, and index 5 would then mean the page that was sixth.
        QStringList remaining = pages;
        remaining.removeAt(10);
        remaining.removeAt(5);
        remaining.removeAt(0);
        EXPECT_EQ(listPaths(list), remaining);
        ASSERT_EQ(list.zoomInItems(), 0);
        EXPECT_EQ(list.itemSize(), 144);
        // The zoom queues every listed page again, each once.
        const QStringList pending = list.pendingLoads();
        // The loop counts within one copy of the queue, since the loader goes on taking entries
        // meanwhile. How many are left depends on timing, so only repeats are checked.
        for (const QString& page : pending)
            EXPECT_EQ(pending.count(page), 1);
    }
}

// A page whose decoding keeps the loader busy while the test looks at the queue behind it.
QString writeSlowPage(const QTemporaryDir& dir) {
    // At 4000 x 4000 this is 16 million pixels to decode. It must be the first file added, so that
    // the loader takes it before the small pages.
    return writePage(dir, "slow.png", 4000, 4000);
}

TEST_F(ThumbLoaderTest, RefreshedPageIsLoadedNext) {
    PageList pageList; // outlives its widget
    VLImgThumb list{pageList};
    QStringList pages{writeSlowPage(dir)};
    pages += writePages(dir, 10);
    ASSERT_EQ(list.addItems(pages, false), 0);
    // An entry leaves the queue when the loader takes it, not when its picture is done. Of 11
    // files, 10 or fewer waiting means the slow page is being decoded and the others stand behind
    // it.
    ASSERT_TRUE(waitFor([&] { return list.pendingLoadCount() <= 10; })) << "the loader took the slow page";
    ASSERT_EQ(list.refreshItem(9), 0);
    // One copy of the queue serves the checks below, so they agree with each other even if the
    // loader moves on in between.
    const QStringList pending = list.pendingLoads();
    ASSERT_FALSE(pending.isEmpty());
    EXPECT_EQ(pending.front(), pages[9]);
    EXPECT_EQ(pending.count(pages[9]), 1) << "moved to the front, not added";
    EXPECT_LE(pending.size(), 10);
}

} // namespace

namespace {

TEST(ThumbQueueTest, RefreshingTwiceLeavesOneQueueEntry) {
    QTemporaryDir dir;
    PageList pageList; // outlives its widget
    VLImgThumb list{pageList};
    QStringList pages{writeSlowPage(dir)};
    pages += writePages(dir, 50);
    ASSERT_EQ(list.addItems(pages, false), 0);
    ASSERT_TRUE(waitFor([&] { return list.pendingLoadCount() <= 50; })) << "the loader took the slow page";
    ASSERT_EQ(list.refreshItem(7), 0);
    ASSERT_EQ(list.refreshItem(7), 0);
    // Unlike the test above, each check here asks for the queue anew. They therefore rely on the
    // slow page keeping the loader busy until the last one has run.
    EXPECT_EQ(list.pendingLoads().count(pages[7]), 1);
    EXPECT_EQ(list.pendingLoads().front(), pages[7]);
    const QString renamed = writePage(dir, "renamed.png");
    // A rename swaps the queue entry as well: the old name goes, and the new one is put in front,
    // ahead of the page refreshed just before.
    ASSERT_EQ(list.renameItem(8, renamed), 0);
    EXPECT_EQ(list.pendingLoads().count(pages[8]), 0);
    EXPECT_EQ(list.pendingLoads().front(), renamed);
}

} // namespace

namespace {

// A colour page with shading, dark bars and thin lines of "text", written through VLImgFmt; a .tif
// name gets a second, smaller page behind it.
QString writePicture(const QTemporaryDir& dir, const QString& name, int width, int height) {
    const QString path = dir.filePath(name);
    VLImage raw = nullptr;
    if (VLBase_CreateImage(uint32_t(width), uint32_t(height), VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_TOP,
                           &raw) != 0)
        return QString();
    // From here the pointer owns the image, so the early returns below release it too.
    const vl::ImagePtr page(raw);
    VLImageInfo info{};
    uint8_t* data = nullptr;
    VLBase_GetImageInfo(raw, &info);
    VLBase_GetImageData(raw, &data);
    for (int y = 0; y < height; ++y) {
        // Rows are widthStep bytes apart, which may be more than 3 * width, so the row start must
        // not be worked out from the width.
        uint8_t* row = data + size_t(y) * info.widthStep;
        for (int x = 0; x < width; ++x) {
            // The first part darkens cells of 24 x 48 pixels, one in seven along a row and shifted
            // by one cell per row of cells. The second darkens the top 2 of every 9 rows, 10
            // pixels out of every 15, for example x = 5 to 14.
            const bool ink = (x / 24 + y / 48) % 7 == 0 || (y % 9 < 2 && (x / 5) % 3 != 0);
            // The light tones stay within a byte: 200 to 249 here, 220 to 249 in the next channel
            // and 216 to 235 in the last.
            row[3 * x] = ink ? 20 : uint8_t(200 + x % 50);
            row[3 * x + 1] = ink ? 30 : uint8_t(220 + y % 30);
            row[3 * x + 2] = ink ? 60 : uint8_t(235 - (x + y) % 20);
        }
    }
    // The named array keeps the bytes behind constData alive for the calls below.
    const QByteArray local = path.toLocal8Bit();
    if (!name.endsWith(".tif"))
        return VLImgFmt_SaveImage(raw, 0, nullptr, local.constData()) == 0 ? path : QString();
    // The second page is 50 x 40, so a loader that read the wrong page would show up in the page
    // size check.
    VLImage second = nullptr;
    if (VLBase_CreateImage(50, 40, VLBASE_IMGTYPE_GRAY, VLBASE_IMGORIGIN_TOP, &second) != 0) return QString();
    const vl::ImagePtr secondPage(second);
    VLImgFmtWriter writer = nullptr;
    if (VLImgFmt_OpenImageWriter(local.constData(), 0, &writer) != 0) return QString();
    VLImgFmt_SaveImageToWriter(writer, raw, nullptr);
    VLImgFmt_SaveImageToWriter(writer, second, nullptr);
    // The path is handed out only once the writer has closed with 0.
    return VLImgFmt_CloseImageWriter(writer) == 0 ? path : QString();
}

// The width and height are those of the written page; size is the item size, the limit for the
// longer side of the thumbnail.
struct PixelCase {
    const char* name;
    const char* file;
    int width, height, size;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of PixelCase.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const PixelCase& c, std::ostream* out) {
    *out << c.name;
}

// Every case gets a directory of its own, so the cases that share the name page.jpg do not
// overwrite each other.
class ThumbnailPixelsTest : public testing::TestWithParam<PixelCase> {
protected:
    QTemporaryDir dir;
};

// The thumbnail as the loader makes it against the slow way: the whole first page decoded and
// smooth-scaled by Qt in one step.
TEST_P(ThumbnailPixelsTest, MatchesTheWholePageSmoothScaled) {
    const PixelCase& c = GetParam();
    const QString path = writePicture(dir, c.file, c.width, c.height);
    ASSERT_FALSE(path.isEmpty());
    QSize page;
    // This calls the loading function directly on the test's thread, with no widget or queue
    // involved.
    const std::unique_ptr<QImage> thumbnail = loadThumbnail(path, c.size, &page);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(page, QSize(c.width, c.height));

    VLImage raw = nullptr;
    ASSERT_EQ(VLImgFmt_LoadImage(path.toLocal8Bit().constData(), 0, nullptr, VLBASE_IMGTYPE_RGB,
                                 VLBASE_IMGORIGIN_TOP, &raw),
              0);
    const vl::ImagePtr whole(raw);
    // A page that fits keeps its size, as 100 x 50 does at 120. Otherwise the longer side becomes
    // the item size and the other is cut to whole pixels: 1240 x 1754 at 99 gives 1240 * 99 / 1754
    // = 69. Multiplying first matters, as 1240 / 1754 alone is 0 in integers.
    const QSize target = c.width <= c.size && c.height <= c.size ? QSize(c.width, c.height)
                         : c.width < c.height                    ? QSize(c.width * c.size / c.height, c.size)
                                                                 : QSize(c.size, c.height * c.size / c.width);
    const QImage reference =
        wrapVLImage(whole.get()).scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // This has to be fatal: the loop below reads both images at the same coordinates and would run
    // outside a smaller one.
    ASSERT_EQ(thumbnail->size(), target);
    double total = 0;
    int worst = 0;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            const QRgb p = thumbnail->pixel(x, y);
            const QRgb q = reference.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                total += std::abs(d);
                worst = std::max(worst, std::abs(d));
            }
        }
    // Whole source pixels (or 8 x 8 blocks of a JPEG page decoded at 1/8) fall on one thumbnail pixel
    // or the next, where Qt's one step splits them: a thin dark line is shared a little differently.
    EXPECT_LE(total / (3.0 * target.width() * target.height()), 5.0) << "mean difference";
    EXPECT_LE(worst, 48) << "largest difference";
}

// At 700 x 500 and item size 240, half the width is 350 and still covers the item, while a quarter
// would be 175 and fall short.
INSTANTIATE_TEST_SUITE_P(Files, ThumbnailPixelsTest,
                         testing::Values(PixelCase{"JpegA4At300Dpi", "page.jpg", 2480, 3508, 120},
                                         PixelCase{"JpegLargestItem", "page.jpg", 2480, 3508, 240},
                                         PixelCase{"JpegReducedByTwo", "wide.jpg", 700, 500, 240},
                                         PixelCase{"JpegWithinTheItem", "small.jpg", 100, 50, 120},
                                         PixelCase{"Png", "page.png", 1240, 1754, 120},
                                         PixelCase{"MultiPageTiff", "pages.tif", 1240, 1754, 99}),
                         [](const testing::TestParamInfo<PixelCase>& info) {
                             return std::string(info.param.name);
                         });

// The same kind of JPEG page goes through the widget and its loader thread here, where the pixel
// test calls the loading function alone.
TEST(ThumbLoaderJpegTest, A4JpegPageGetsItsThumbnailAndKeepsItsFullSize) {
    QTemporaryDir dir;
    PageList pageList; // outlives its widget
    VLImgThumb list{pageList};
    ASSERT_EQ(list.addItem(writePicture(dir, "a4.jpg", 2480, 3508), false), 0);
    int width = 0;
    int height = 0;
    QSize size;
    ASSERT_TRUE(waitFor([&] { return thumbnailOf(list, 0, &width, &height, &size); }));
    EXPECT_EQ(width, 2480);
    EXPECT_EQ(height, 3508);
    EXPECT_EQ(size, QSize(84, 120));
}

} // namespace
