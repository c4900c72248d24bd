#include "OrderedWriterPool.h"

#include <algorithm>
#include <system_error>
#include <utility>

OrderedWriterPool::OrderedWriterPool(WriteFunction write, AnnounceFunction announce, unsigned int threads,
                                     size_t queuedPages)
    : write_(std::move(write)), announce_(std::move(announce)), threadCount_(std::max(threads, 1u)),
      queuedPages_(queuedPages) {}

OrderedWriterPool::~OrderedWriterPool() {
    stop();
    dropSpares();
}

int OrderedWriterPool::submit(VLImage page) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return hasRoom(); });
        ++reserved_; // the copy is made without the lock; its place stays taken meanwhile
    }
    QueuedPage queued{0, copyOfPage(page)};
    if (!queued.copy) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --reserved_;
        }
        changed_.notify_all();
        return VL_OUT_OF_MEMORY;
    }
    enqueue(std::move(queued));
    return VL_OK;
}

void OrderedWriterPool::submitEnd() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return hasRoom(); });
        ++reserved_;
    }
    enqueue(QueuedPage{});
}

// Under mutex_: whether one more page may be copied, counting the pages queued, being copied and
// being written. Writers that take a page only once the one before is written hold one page.
bool OrderedWriterPool::hasRoom() const {
    const size_t held = oneAtATime_ ? 1 : threadCount_;
    return queue_.size() + reserved_ + static_cast<size_t>(inFlight_) < held + queuedPages_;
}

// Numbers an entry whose place in the queue is reserved and hands it to the writers.
void OrderedWriterPool::enqueue(QueuedPage queued) {
    bool toThreads = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --reserved_;
        queued.number = nextNumber_++;
        if (threads_.empty() && !stopping_) startThreads();
        toThreads = !threads_.empty();
        if (toThreads)
            queue_.push_back(std::move(queued));
        else
            ++inFlight_; // no writer thread: written here, in turn
    }
    changed_.notify_all();
    if (!toThreads) writeTakenPage(std::move(queued));
}

// A spare of the page's size and kind when one is left from an earlier page, else a new clone.
vl::ImagePtr OrderedWriterPool::copyOfPage(VLImage page) {
    VLImageInfo pageInfo{};
    VLImageRoi roi{};
    uint32_t xDpi = 0, yDpi = 0;
    vl::ImagePtr spare;
    if (VLBase_GetImageInfo(page, &pageInfo) == VL_OK && VLBase_GetImageROI(page, &roi) == VL_OK &&
        VLBase_GetImageDpi(page, &xDpi, &yDpi) == VL_OK) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = spares_.begin(); it != spares_.end(); ++it) {
            VLImageInfo info{};
            VLBase_GetImageInfo(it->get(), &info);
            if (info.width == roi.right - roi.left && info.height == roi.bottom - roi.top &&
                info.type == pageInfo.type && info.origin == pageInfo.origin) {
                spare = std::move(*it);
                spares_.erase(it);
                break;
            }
        }
    }
    if (spare && VLBase_CopyImage(page, spare.get()) == VL_OK &&
        VLBase_SetImageDpi(spare.get(), xDpi, yDpi) == VL_OK)
        return spare;
    spare.reset(); // a spare that could not take the page goes before a clone is made
    VLImage copy = nullptr;
    return vl::ImagePtr(VLBase_CloneImage(page, 0, 0, &copy) == VL_OK ? copy : nullptr);
}

// Under mutex_.
void OrderedWriterPool::startThreads() {
    try {
        for (unsigned int i = 0; i < threadCount_; ++i)
            threads_.emplace_back([this] { runWriter(); });
    } catch (const std::system_error&) {
        // Out of threads: whoever started stays; with none, the submitting thread writes the pages.
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "page writer threads started: %u of %u",
                         static_cast<unsigned int>(threads_.size()), threadCount_);
    }
}

// A writer thread: takes the pages in turn until the pool stops and its queue is empty.
void OrderedWriterPool::runWriter() {
    for (;;) {
        QueuedPage page;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] {
                const bool mayTake = !queue_.empty() && (!oneAtATime_ || inFlight_ == 0);
                return mayTake || (stopping_ && queue_.empty());
            });
            if (queue_.empty()) return; // stopping, and every page written
            page = std::move(queue_.front());
            queue_.pop_front();
            ++inFlight_;
        }
        changed_.notify_all(); // room for the next page
        writeTakenPage(std::move(page));
    }
}

// A page counted in inFlight_: written, announced in turn, its memory kept for a later page.
void OrderedWriterPool::writeTakenPage(QueuedPage page) {
    announce(page.number, write_(page.number, page.copy.get()));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --inFlight_;
        if (page.copy && spares_.size() < queuedPages_ + threadCount_)
            spares_.push_back(std::move(page.copy));
    }
    changed_.notify_all();
}

void OrderedWriterPool::announce(uint64_t page, const Outcome& outcome) {
    std::lock_guard<std::mutex> lock(announceMutex_);
    outOfTurn_.emplace(page, outcome);
    for (auto next = outOfTurn_.begin(); next != outOfTurn_.end() && next->first == nextAnnounced_;
         next = outOfTurn_.erase(next), ++nextAnnounced_)
        announce_(next->first, next->second);
}

void OrderedWriterPool::setOneAtATime(bool oneAtATime) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        oneAtATime_ = oneAtATime;
    }
    changed_.notify_all();
}

void OrderedWriterPool::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && reserved_ == 0 && inFlight_ == 0; });
}

void OrderedWriterPool::dropSpares() {
    std::vector<vl::ImagePtr> spares; // freed when it goes, outside the lock
    {
        std::lock_guard<std::mutex> lock(mutex_);
        spares.swap(spares_);
    }
}

void OrderedWriterPool::stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        threads.swap(threads_);
    }
    changed_.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}
