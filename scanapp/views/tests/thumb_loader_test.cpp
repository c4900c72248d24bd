// The loader thread: thumbnails made at the item size, zoom steps and reloads, removal during loads.
#include "ThumbTestSupport.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class ThumbLoaderTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QTemporaryDir dir;
};

bool thumbnailOf(VLImgThumb& list, int index, int* width, int* height, QSize* size) {
    return list.itemImageInfo(index, width, height, size) && size->isValid();
}

TEST_F(ThumbLoaderTest, LargePageGetsThumbnailAtItemSizeAndKeepsFullSize) {
    VLImgThumb list;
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
    VLImgThumb list;
    const QStringList pages = writePages(dir, 12);
    ASSERT_EQ(list.addItems(pages, false), 0);
    ASSERT_TRUE(waitFor([&] {
        for (int i = 0; i < pages.size(); ++i) {
            int w = 0;
            int h = 0;
            QSize size;
            if (!thumbnailOf(list, i, &w, &h, &size)) return false;
        }
        return true;
    }));
    EXPECT_EQ(list.pendingLoadCount(), 0);
}

TEST_F(ThumbLoaderTest, ZoomStepsAndLimits) {
    VLImgThumb list;
    EXPECT_EQ(list.zoomInItems(), 1); // empty list
    ASSERT_EQ(list.addItem(writePage(dir, "a.png"), false), 0);
    std::vector<int> sizes;
    while (list.zoomInItems() == 0)
        sizes.push_back(list.itemSize());
    EXPECT_EQ(sizes, (std::vector<int>{144, 172, 206, 240}));
    ASSERT_EQ(list.removeAllItems(0), 0);
    ASSERT_EQ(list.setItemSize(120), 0);
    ASSERT_EQ(list.addItem(writePage(dir, "b.png"), false), 0);
    sizes.clear();
    while (list.zoomOutItems() == 0)
        sizes.push_back(list.itemSize());
    EXPECT_EQ(sizes, (std::vector<int>{99, 82, 68, 60}));
}

TEST_F(ThumbLoaderTest, ZoomReloadsThumbnailsAtNewSize) {
    VLImgThumb list;
    ASSERT_EQ(list.addItem(writePage(dir, "wide.png", 300, 200), false), 0);
    int w = 0;
    int h = 0;
    QSize size;
    ASSERT_TRUE(waitFor([&] { return thumbnailOf(list, 0, &w, &h, &size) && size == QSize(120, 80); }));
    ASSERT_EQ(list.zoomInItems(), 0);
    EXPECT_TRUE(waitFor([&] { return thumbnailOf(list, 0, &w, &h, &size) && size == QSize(144, 96); }));
}

TEST_F(ThumbLoaderTest, RenamedItemLoadsItsNewFile) {
    VLImgThumb list;
    ASSERT_EQ(list.addItem(writePage(dir, "first.png", 30, 20), false), 0);
    int w = 0;
    int h = 0;
    QSize size;
    ASSERT_TRUE(waitFor([&] { return thumbnailOf(list, 0, &w, &h, &size); }));
    ASSERT_EQ(list.renameItem(0, writePage(dir, "second.png", 50, 60)), 0);
    EXPECT_TRUE(waitFor([&] { return list.itemImageInfo(0, &w, &h, &size) && w == 50 && h == 60; }));
}

TEST_F(ThumbLoaderTest, UnreadableFileKeepsItemWithoutThumbnail) {
    VLImgThumb list;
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
    file.close();
    ASSERT_EQ(list.refreshItem(0), 0);
    ASSERT_TRUE(waitFor([&] { return list.pendingLoadCount() == 0; }));
    int count = 0;
    list.getItemCount(&count);
    EXPECT_EQ(count, 2);
}

TEST_F(ThumbLoaderTest, RemovingAndDestroyingDuringLoadsIsSafe) {
    const QStringList pages = writePages(dir, 20);
    for (int round = 0; round < 3; ++round) {
        VLImgThumb list;
        ASSERT_EQ(list.addItems(pages, false), 0);
        ASSERT_EQ(list.removeItems({0, 5, 10}, 0), 0);
        // Removed pages leave the queue; the rest stay listed in order.
        for (int removed : {0, 5, 10})
            EXPECT_FALSE(list.pendingLoads().contains(pages[removed])) << removed;
        QStringList remaining = pages;
        remaining.removeAt(10);
        remaining.removeAt(5);
        remaining.removeAt(0);
        EXPECT_EQ(listPaths(list), remaining);
        ASSERT_EQ(list.zoomInItems(), 0);
        EXPECT_EQ(list.itemSize(), 144);
        // The zoom queues every listed page again, each once.
        const QStringList pending = list.pendingLoads();
        for (const QString& page : pending)
            EXPECT_EQ(pending.count(page), 1);
    }
}

// A page whose decoding keeps the loader busy while the test looks at the queue behind it.
QString writeSlowPage(const QTemporaryDir& dir) {
    return writePage(dir, "slow.png", 4000, 4000);
}

TEST_F(ThumbLoaderTest, RefreshedPageIsLoadedNext) {
    VLImgThumb list;
    QStringList pages{writeSlowPage(dir)};
    pages += writePages(dir, 10);
    ASSERT_EQ(list.addItems(pages, false), 0);
    ASSERT_TRUE(waitFor([&] { return list.pendingLoadCount() <= 10; })) << "the loader took the slow page";
    ASSERT_EQ(list.refreshItem(9), 0);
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
    VLImgThumb list;
    QStringList pages{writeSlowPage(dir)};
    pages += writePages(dir, 50);
    ASSERT_EQ(list.addItems(pages, false), 0);
    ASSERT_TRUE(waitFor([&] { return list.pendingLoadCount() <= 50; })) << "the loader took the slow page";
    ASSERT_EQ(list.refreshItem(7), 0);
    ASSERT_EQ(list.refreshItem(7), 0);
    EXPECT_EQ(list.pendingLoads().count(pages[7]), 1);
    EXPECT_EQ(list.pendingLoads().front(), pages[7]);
    const QString renamed = writePage(dir, "renamed.png");
    ASSERT_EQ(list.renameItem(8, renamed), 0);
    EXPECT_EQ(list.pendingLoads().count(pages[8]), 0);
    EXPECT_EQ(list.pendingLoads().front(), renamed);
}

} // namespace
