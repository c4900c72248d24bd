// Writer threads between a producer of pages (the scan's transfer thread) and whatever writes them:
// submit() copies a page into the pool's own memory and queues it, the writer threads run the write
// function they were given on the copies, and the outcomes are announced in the order the pages came,
// whichever was written first. The pool knows nothing of files: the write function decides what a
// page becomes.
//
// The pool holds few pages, each a whole page of pixels: those being written and at most a given
// number waiting for a writer; submit() waits for room, however slow the writing. With none waiting, a
// page is copied only once a writer is free to take it. Pages are written several at a time, or one after the
// other in their order when each depends on the one before (setOneAtATime). The memory of written pages is
// kept as spares for later pages of the same size and kind, which spares a fresh allocation of a whole page
// per page.
//
// Threads: submit() on any thread but a writer's; setOneAtATime() while no page is queued or written
// (after waitUntilIdle()); waitUntilIdle(), dropSpares() and stop() on any thread but a writer's.
// Locks: mutex_ guards the queue, the spares, the threads and the counters (the fields under it
// below); announceMutex_ guards the outcomes waiting for their turn and is held while the announce
// function runs, so announcements never overlap. Neither lock is held while a page is written, and
// neither is taken while the other is held.
#pragma once

#include "VLBase.h"
#include "vl_image_ptr.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class OrderedWriterPool {
public:
    struct Outcome {
        int result = VL_OK;  // VL_OK, or the code of the failure that lost the page
        QStringList written; // what the page completed, in order; empty when nothing is to be announced
    };
    // Writes page number `page` (counted from 0 in the order of submit()) from the pool's copy, which
    // it must not keep; a null copy is an entry of submitEnd(). Runs on a writer thread, or on the
    // submitting thread when none could start.
    using WriteFunction = std::function<Outcome(uint64_t page, VLImage copy)>;
    // Called once for every page, in page order, one call at a time, on the thread that wrote the
    // page whose turn it completed.
    using AnnounceFunction = std::function<void(uint64_t page, const Outcome& outcome)>;

    // Up to `threads` writers (at least one), started with the first page; at most `queuedPages`
    // pages wait for them beyond the pages they may hold: `threads` pages, or one when they write
    // one at a time.
    OrderedWriterPool(WriteFunction write, AnnounceFunction announce, unsigned int threads,
                      size_t queuedPages);
    // stop()
    ~OrderedWriterPool();

    OrderedWriterPool(const OrderedWriterPool&) = delete;
    OrderedWriterPool& operator=(const OrderedWriterPool&) = delete;

    // Waits for room, then queues a copy of the page (the image stays the caller's). VL_OK, or
    // VL_OUT_OF_MEMORY when no copy could be made: the page takes no number and is not announced.
    int submit(VLImage page);

    // Queues an entry without a page behind the pages submitted before: the write function gets it
    // with a null copy, on a writer thread, and its outcome is announced in turn. With one page at a
    // time it runs once every page before it is written, so that it can close what they began.
    void submitEnd();

    // Whether a page is taken only once no other is being written, so that the pages are written
    // one after the other in their order.
    void setOneAtATime(bool oneAtATime);

    // Returns once every submitted page is written and announced.
    void waitUntilIdle();

    // Frees the spare pages (between scans, so that no page of memory is kept idle).
    void dropSpares();

    // Writes and announces the pages still queued, then ends the threads. Pages submitted after it
    // are written on the submitting thread.
    void stop();

private:
    struct QueuedPage {
        uint64_t number = 0;
        vl::ImagePtr copy;
    };

    bool hasRoom() const;
    vl::ImagePtr copyOfPage(VLImage page);
    void enqueue(QueuedPage queued);
    void startThreads();
    void runWriter();
    void writeTakenPage(QueuedPage page);
    void announce(uint64_t page, const Outcome& outcome);

    const WriteFunction write_;
    const AnnounceFunction announce_;
    const unsigned int threadCount_;
    const size_t queuedPages_;

    std::mutex mutex_;
    std::condition_variable changed_; // any field under mutex_ changed
    std::deque<QueuedPage> queue_;
    std::vector<vl::ImagePtr> spares_; // written pages' copies, reused for the next pages
    std::vector<std::thread> threads_;
    size_t reserved_ = 0; // places in the queue taken by pages being copied
    int inFlight_ = 0;    // pages taken from the queue and not yet announced
    uint64_t nextNumber_ = 0;
    bool oneAtATime_ = false;
    bool stopping_ = false;

    std::mutex announceMutex_;
    std::map<uint64_t, Outcome> outOfTurn_; // written pages waiting for those before them
    uint64_t nextAnnounced_ = 0;
};
