// The page list widget's thumbnail store without widgets: thumbnails go to listed files only, follow
// a rename, and are stored from another thread while the list is reordered.
#include "PageList.h"
#include "ThumbStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

std::unique_ptr<QImage> picture(int width, int height) {
    return std::make_unique<QImage>(width, height, QImage::Format_RGB32);
}

TEST(ThumbStoreTest, ThumbnailsGoToListedFilesAndFollowARename) {
    PageList pages;
    pages.place({"a", "b"}, 0, false, false);
    ThumbStore store;
    EXPECT_TRUE(store.store(pages, "b", QSize(400, 300), picture(12, 9)));
    EXPECT_FALSE(store.store(pages, "z", QSize(1, 1), picture(1, 1)));
    int width = 0;
    int height = 0;
    QSize size;
    ASSERT_TRUE(store.imageInfo("b", &width, &height, &size));
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    EXPECT_EQ(size, QSize(12, 9));
    EXPECT_FALSE(store.imageInfo("a", &width, &height, &size)) << "not made yet";
    // A renamed item keeps its picture under its new name and takes new ones under it only.
    pages.rename(1, "c");
    store.rename("b", "c");
    ASSERT_TRUE(store.imageInfo("c", &width, &height, &size));
    EXPECT_EQ(size, QSize(12, 9));
    EXPECT_FALSE(store.store(pages, "b", QSize(1, 1), picture(1, 1)));
    EXPECT_TRUE(store.store(pages, "c", QSize(8, 6), picture(2, 2)));
    store.erase("c");
    EXPECT_FALSE(store.imageInfo("c", &width, &height, &size));
}

// The loader stores thumbnails while the owner inserts, moves, sorts and removes and the painter
// reads them; run under the thread sanitizer, an unguarded access shows.
TEST(ThumbStoreThreadsTest, LoaderStoresWhileTheOwnerReorders) {
    PageList pages;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"})
        pages.insert(pages.count(), name);
    ThumbStore store;
    ASSERT_TRUE(store.synchronised());
    std::atomic<bool> stop{false};
    std::thread loader([&] {
        const QString names[] = {"a", "c", "e", "g", "x"};
        do {
            for (const QString& name : names)
                store.store(pages, name, QSize(4, 3), picture(2, 2));
        } while (!stop);
    });
    for (int round = 0; round < 200; ++round) {
        pages.insert(0, "x");
        pages.move(0, pages.count() - 1);
        pages.moveRun({"x", "a"}, 2);
        pages.moveBlock({"c", "e"}, 0);
        pages.sort();
        pages.rename(pages.indexOf("g"), "g");
        pages.remove({pages.indexOf("x")});
        store.erase("x");
        const auto guard = store.lock();
        for (int i = 0; i < pages.count(); ++i)
            if (const ThumbItem* item = store.find(pages.fileName(i))) (void)item->thumbnail.get();
    }
    stop = true;
    loader.join();
    EXPECT_EQ(pages.count(), 8);
    int width = 0;
    int height = 0;
    QSize size;
    ASSERT_TRUE(store.imageInfo("a", &width, &height, &size));
    EXPECT_EQ(width, 4);
}

} // namespace
