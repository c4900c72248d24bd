// Manager memory for tests, written from the TWAIN memory rules alone and sharing nothing with the
// platform's global memory: a handle is an index into a table, never a pointer to the data, and
// DSM_MemLock answers a pointer of its own. Every allocation, free, lock and unlock is recorded; a
// free or lock of a handle it did not hand out, a double free, an unlock without a lock and a free
// of a locked block are errors. Each block ends where an inaccessible page begins, so reading or
// writing one byte past the length that was allocated stops the program at once. Blocks are
// zero-filled, as the managers' allocations are. Thread-safe.
#pragma once

#include "twain_protocol.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace twtest {

class TableMemory {
public:
    enum class Operation { Allocate, Free, Lock, Unlock };
    struct Record {
        Operation operation;
        TW_HANDLE handle;
        std::uint32_t size; // of Allocate
    };

    TableMemory() = default;
    ~TableMemory();
    TableMemory(const TableMemory&) = delete;
    TableMemory& operator=(const TableMemory&) = delete;

    TW_HANDLE allocate(TW_UINT32 size);
    void free(TW_HANDLE handle);
    TW_MEMREF lock(TW_HANDLE handle);
    void unlock(TW_HANDLE handle);

    // Releases every block and forgets records and errors.
    void reset();

    std::size_t liveBlocks() const;
    std::size_t heldLocks() const;
    bool isLive(TW_HANDLE handle) const;
    std::size_t lockCount(TW_HANDLE handle) const;
    // The size a live block was allocated with (0 for any other handle); for assertions only.
    std::uint32_t blockSize(TW_HANDLE handle) const;
    std::size_t allocationCount() const;
    std::size_t freeCount() const;
    std::vector<Record> records() const;
    std::vector<std::string> errors() const;
    // Live blocks and held locks described, one line each: what a test reports as left over.
    std::vector<std::string> leftOver() const;

private:
    struct Block {
        void* mapping = nullptr;
        std::size_t mappedBytes = 0;
        std::uint8_t* data = nullptr;
        std::uint32_t size = 0;
        std::size_t locks = 0;
        bool live = false;
    };

    // With the lock held: the block of a handle this table handed out, or null.
    Block* find(TW_HANDLE handle);
    const Block* find(TW_HANDLE handle) const;
    void error(const char* what, TW_HANDLE handle);
    static void release(Block& block);

    mutable std::mutex m_mutex;
    std::vector<Block> m_blocks; // handle = index + 1, never reused
    std::vector<Record> m_records;
    std::vector<std::string> m_errors;
};

// One table for the whole test process, and the four manager entries over it.
TableMemory& processTable();
TW_HANDLE processTableAllocate(TW_UINT32 size);
void processTableFree(TW_HANDLE handle);
TW_MEMREF processTableLock(TW_HANDLE handle);
void processTableUnlock(TW_HANDLE handle);

} // namespace twtest
