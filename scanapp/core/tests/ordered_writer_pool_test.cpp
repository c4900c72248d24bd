// The writer pool with write functions of the tests' own: pages held back or failed on purpose, and
// pages from two producers that tell from their pixels whether the copy handed to the writer is theirs.
#include "OrderedWriterPool.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <thread>
#include <vector>

namespace {

using Outcome = OrderedWriterPool::Outcome;

// What the pool announced, in the order it did.
class Announced {
public:
    void add(uint64_t page, const Outcome& outcome) {
        std::lock_guard<std::mutex> lock(mutex_);
        pages_.push_back(page);
        outcomes_.push_back(outcome);
    }
    std::vector<uint64_t> pages() {
        std::lock_guard<std::mutex> lock(mutex_);
        return pages_;
    }
    std::vector<Outcome> outcomes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return outcomes_;
    }

private:
    std::mutex mutex_;
    std::vector<uint64_t> pages_;
    std::vector<Outcome> outcomes_;
};

// A flag a write function waits on until the test raises it.
class Gate {
public:
    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    void pass() {
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// A counter one thread raises and another waits on.
class Counter {
public:
    void raise() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++value_;
        }
        changed_.notify_all();
    }
    int value() {
        std::lock_guard<std::mutex> lock(mutex_);
        return value_;
    }
    void waitFor(int value) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return value_ >= value; });
    }
    // Whether the counter passes `value` within `within` (for what must not happen).
    bool passes(int value, std::chrono::milliseconds within) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, within, [&] { return value_ > value; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int value_ = 0;
};

QString nameOf(uint64_t page) {
    return QStringLiteral("page %1").arg(page);
}

OrderedWriterPool::AnnounceFunction into(Announced& announced) {
    return [&announced](uint64_t page, const Outcome& outcome) { announced.add(page, outcome); };
}

std::vector<uint64_t> firstPages(uint64_t count) {
    std::vector<uint64_t> pages(count);
    for (uint64_t page = 0; page < count; ++page)
        pages[page] = page;
    return pages;
}

TEST(OrderedWriterPool, PagesWrittenOutOfTurnAreAnnouncedInPageOrder) {
    // Page 0 is held until page 1 is written, so page 1 finishes first on the other thread.
    Announced announced;
    Gate secondWritten;
    std::mutex mutex;
    std::vector<uint64_t> finished;
    OrderedWriterPool pool(
        [&](uint64_t page, VLImage) {
            if (page == 0) secondWritten.pass();
            {
                std::lock_guard<std::mutex> lock(mutex);
                finished.push_back(page);
            }
            if (page == 1) secondWritten.open();
            return Outcome{VL_OK, {nameOf(page)}};
        },
        into(announced), 2, 2);
    const ImagePtr image = makePage(2, 64, 16);
    for (int page = 0; page < 4; ++page)
        ASSERT_EQ(pool.submit(image.get()), VL_OK);
    pool.waitUntilIdle();
    ASSERT_GE(finished.size(), 2u);
    EXPECT_EQ(finished[0], 1u) << "the second page was written first";
    EXPECT_EQ(announced.pages(), firstPages(4));
    std::vector<QString> names;
    for (const Outcome& outcome : announced.outcomes())
        names.push_back(outcome.written.value(0));
    EXPECT_EQ(names, (std::vector<QString>{nameOf(0), nameOf(1), nameOf(2), nameOf(3)}));
}

// The pool holds the pages its writers write (one when they write one at a time) and at most the
// queued pages beyond them; with none queued, a page is copied only once a writer is free.
TEST(OrderedWriterPool, AProducerWaitsWhileThePoolIsFullAndNoPageIsDropped) {
    struct Case {
        unsigned int threads;
        size_t queued;
        bool oneAtATime;
    };
    for (const Case& c :
         {Case{1, 2, false}, Case{2, 1, false}, Case{2, 0, false}, Case{2, 1, true}, Case{3, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.queued) + " queued" +
                     (c.oneAtATime ? ", one at a time" : ""));
        constexpr int kPages = 8;
        const unsigned int writing = c.oneAtATime ? 1 : c.threads;
        const int held = static_cast<int>(writing + c.queued);
        Announced announced;
        Gate writersMayFinish;
        OrderedWriterPool pool(
            [&](uint64_t page, VLImage) {
                if (page < writing) writersMayFinish.pass();
                return Outcome{VL_OK, {nameOf(page)}};
            },
            into(announced), c.threads, c.queued);
        pool.setOneAtATime(c.oneAtATime);
        Counter submitted;
        std::thread producer([&] {
            const ImagePtr image = makePage(2, 64, 16);
            for (int page = 0; page < kPages; ++page) {
                EXPECT_EQ(pool.submit(image.get()), VL_OK);
                submitted.raise();
            }
        });
        // A page with each writer, the queue full behind them: the next page must wait.
        submitted.waitFor(held);
        EXPECT_FALSE(submitted.passes(held, std::chrono::milliseconds(200)))
            << "a page was taken beyond the pool's bound";
        writersMayFinish.open();
        producer.join();
        pool.waitUntilIdle();
        EXPECT_EQ(announced.pages(), firstPages(kPages));
    }
}

TEST(OrderedWriterPool, AFailedPageIsAnnouncedWithItsFailureAndTheNextPagesGoOn) {
    Announced announced;
    OrderedWriterPool pool(
        [](uint64_t page, VLImage) {
            if (page == 1) return Outcome{VL_FAILURE, {}};
            if (page == 2) return Outcome{VL_OUT_OF_MEMORY, {}};
            return Outcome{VL_OK, {nameOf(page)}};
        },
        into(announced), 2, 2);
    const ImagePtr image = makePage(2, 64, 16);
    for (int page = 0; page < 5; ++page)
        ASSERT_EQ(pool.submit(image.get()), VL_OK);
    pool.waitUntilIdle();
    ASSERT_EQ(announced.pages(), firstPages(5));
    const std::vector<Outcome> outcomes = announced.outcomes();
    const int results[] = {VL_OK, VL_FAILURE, VL_OUT_OF_MEMORY, VL_OK, VL_OK};
    for (size_t page = 0; page < outcomes.size(); ++page) {
        EXPECT_EQ(outcomes[page].result, results[page]) << "page " << page;
        EXPECT_EQ(outcomes[page].written, results[page] == VL_OK ? QStringList{nameOf(page)} : QStringList())
            << "page " << page;
    }
}

TEST(OrderedWriterPool, StoppingWithPagesQueuedWritesAndAnnouncesThemAll) {
    Announced announced;
    Gate firstMayFinish;
    OrderedWriterPool pool(
        [&](uint64_t page, VLImage) {
            if (page == 0) firstMayFinish.pass();
            return Outcome{VL_OK, {nameOf(page)}};
        },
        into(announced), 1, 3);
    const ImagePtr image = makePage(2, 64, 16);
    for (int page = 0; page < 4; ++page)
        ASSERT_EQ(pool.submit(image.get()), VL_OK);
    std::thread stopper([&] { pool.stop(); });
    firstMayFinish.open();
    stopper.join();
    EXPECT_EQ(announced.pages(), firstPages(4));
    // Once stopped, a page is written and announced before submit() returns.
    ASSERT_EQ(pool.submit(image.get()), VL_OK);
    EXPECT_EQ(announced.pages(), firstPages(5));
}

// Each page says whose it is in its resolution and its first pixel; pages of two sizes alternate,
// so the pool hands written pages' memory to later pages of the same size.
ImagePtr markedPage(int id) {
    ImagePtr image = makePage(2, id % 2 ? 80 : 64, 16);
    uint8_t* pixels = nullptr;
    VLBase_GetImageData(image.get(), &pixels);
    pixels[0] = static_cast<uint8_t>(id % 251);
    VLBase_SetImageDpi(image.get(), 1000 + id, 1000 + id);
    return image;
}

// The page's id by its resolution, or -1 when its pixels tell another.
int idOf(VLImage copy) {
    uint32_t xDpi = 0, yDpi = 0;
    uint8_t* pixels = nullptr;
    VLImageInfo info{};
    VLBase_GetImageDpi(copy, &xDpi, &yDpi);
    VLBase_GetImageData(copy, &pixels);
    VLBase_GetImageInfo(copy, &info);
    const int id = static_cast<int>(xDpi) - 1000;
    const bool consistent = pixels[0] == id % 251 && info.width == (id % 2 ? 80u : 64u);
    return consistent ? id : -1;
}

struct ManyPagesCase {
    unsigned int threads;
    bool oneAtATime;
};

void PrintTo(const ManyPagesCase& c, std::ostream* os) {
    *os << c.threads << " threads" << (c.oneAtATime ? ", one at a time" : "");
}

class OrderedWriterPoolMany : public testing::TestWithParam<ManyPagesCase> {};

TEST_P(OrderedWriterPoolMany, EveryPageOfTwoProducersIsWrittenFromItsOwnCopyAndAnnouncedInOrder) {
    constexpr int kPerProducer = 60;
    Announced announced;
    std::mutex mutex;
    std::vector<uint64_t> writeOrder;
    int writing = 0, mostAtOnce = 0;
    OrderedWriterPool pool(
        [&](uint64_t page, VLImage copy) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                mostAtOnce = std::max(mostAtOnce, ++writing);
                writeOrder.push_back(page);
            }
            const int id = idOf(copy);
            std::lock_guard<std::mutex> lock(mutex);
            --writing;
            return Outcome{VL_OK, {QString::number(id)}};
        },
        into(announced), GetParam().threads, 2);
    pool.setOneAtATime(GetParam().oneAtATime);
    std::vector<std::thread> producers;
    for (int producer = 0; producer < 2; ++producer) {
        producers.emplace_back([&pool, producer] {
            for (int i = 0; i < kPerProducer; ++i) {
                const ImagePtr page = markedPage(producer * 1000 + i);
                EXPECT_EQ(pool.submit(page.get()), VL_OK);
            }
        });
    }
    for (std::thread& producer : producers)
        producer.join();
    pool.waitUntilIdle();

    ASSERT_EQ(announced.pages(), firstPages(2 * kPerProducer));
    // Every page once, from its own pixels, each producer's in the order it gave them.
    std::vector<int> lastOf = {-1, 999};
    std::set<int> ids;
    for (const Outcome& outcome : announced.outcomes()) {
        const int id = outcome.written.value(0).toInt();
        ASSERT_GE(id, 0) << "a copy held another page's pixels";
        EXPECT_GT(id, lastOf[id / 1000]) << "page " << id << " out of its producer's order";
        lastOf[id / 1000] = id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 2u * kPerProducer);
    if (GetParam().oneAtATime) {
        EXPECT_EQ(mostAtOnce, 1);
        EXPECT_EQ(writeOrder, firstPages(2 * kPerProducer));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OrderedWriterPoolMany,
                         testing::Values(ManyPagesCase{4, false}, ManyPagesCase{4, true},
                                         ManyPagesCase{1, false}));

} // namespace
