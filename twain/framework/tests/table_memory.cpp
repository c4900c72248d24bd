/*
 * Implements handle-based memory for tests, giving each block its own mapping that ends at an
 * inaccessible page, so an overrun faults at once. Handles are one-based positions in a block
 * table, and freed entries stay there until reset, so a stale handle is recognised instead of
 * reaching a newer block. Successful allocations and all free, lock and unlock calls are logged,
 * while misuse adds an error text and lets the test continue. One mutex guards the table and both
 * logs, and the functions at the end forward to one process-wide table.
 */
#include "table_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <sstream>

namespace twtest {
namespace {

std::size_t pageSize() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

// The offset keeps null from naming a block: index 0 becomes handle 1.
TW_HANDLE handleOf(std::size_t index) {
    return reinterpret_cast<TW_HANDLE>(static_cast<std::uintptr_t>(index + 1));
}

std::string describe(const char* what, TW_HANDLE handle) {
    std::ostringstream text;
    text << what << " handle " << reinterpret_cast<std::uintptr_t>(handle);
    return text.str();
}

} // namespace

TableMemory::~TableMemory() {
    for (Block& block : m_blocks)
        release(block);
}

// Unmaps the pages but keeps the table entry and its size. Clearing the mapping makes a second
// call harmless, which reset and the destructor rely on when they pass over freed blocks.
void TableMemory::release(Block& block) {
    if (block.mapping) ::munmap(block.mapping, block.mappedBytes);
    block.mapping = nullptr;
    block.data = nullptr;
    block.live = false;
    block.locks = 0;
}

// Callers hold the mutex. With three blocks, handles 1 to 3 are found, while 0 and 4 give null.
// Freed blocks are found too, so callers check live themselves. The pointer is valid only until
// the table grows or is cleared.
TableMemory::Block* TableMemory::find(TW_HANDLE handle) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value == 0 || value > m_blocks.size()) return nullptr;
    return &m_blocks[value - 1];
}

const TableMemory::Block* TableMemory::find(TW_HANDLE handle) const {
    return const_cast<TableMemory*>(this)->find(handle);
}

// Called with the mutex already held; locking it again here would deadlock.
void TableMemory::error(const char* what, TW_HANDLE handle) {
    m_errors.push_back(describe(what, handle));
}

TW_HANDLE TableMemory::allocate(TW_UINT32 size) {
    const std::size_t page = pageSize();
    // Rounds up to whole pages and adds one as the guard. With 4096-byte pages, 5000 bytes need 2
    // data pages and 12288 mapped bytes, and the data starts at offset 3192. Size 0 maps just the
    // guard page, so its non-null address cannot be accessed.
    const std::size_t dataPages = (std::size_t(size) + page - 1) / page;
    const std::size_t mapped = (dataPages + 1) * page;
    void* mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return nullptr;
    auto* base = static_cast<std::uint8_t*>(mapping);
    if (::mprotect(base + dataPages * page, page, PROT_NONE) != 0) {
        ::munmap(mapping, mapped);
        return nullptr;
    }
    // The mapping is private to this call until now, so the mutex is needed only for the table and
    // log. A failed allocation has returned before this and leaves no record.
    std::lock_guard<std::mutex> lock(m_mutex);
    Block block;
    block.mapping = mapping;
    block.mappedBytes = mapped;
    // The start is only as aligned as the size allows: with 4096-byte pages, 10 bytes begin at
    // offset 4086.
    block.data = base + dataPages * page - size; // the last byte touches the inaccessible page
    block.size = size;
    block.live = true;
    m_blocks.push_back(block);
    const TW_HANDLE handle = handleOf(m_blocks.size() - 1);
    m_records.push_back(Record{Operation::Allocate, handle, size});
    return handle;
}

void TableMemory::free(TW_HANDLE handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(Record{Operation::Free, handle, 0});
    Block* block = find(handle);
    if (!block) return error("free of a foreign", handle);
    if (!block->live) return error("double free of", handle);
    // Unlike the two cases above, this one reports the error and still releases the block, which
    // also drops its locks.
    if (block->locks != 0) error("free of a locked block,", handle);
    release(*block);
}

TW_MEMREF TableMemory::lock(TW_HANDLE handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(Record{Operation::Lock, handle, 0});
    Block* block = find(handle);
    if (!block || !block->live) {
        error(block ? "lock of a freed" : "lock of a foreign", handle);
        return nullptr;
    }
    // Locks nest: each call returns the same address and needs its own unlock.
    ++block->locks;
    return block->data;
}

void TableMemory::unlock(TW_HANDLE handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(Record{Operation::Unlock, handle, 0});
    Block* block = find(handle);
    // The zero check keeps the count from dropping below zero.
    if (!block || !block->live || block->locks == 0) return error("unlock without a lock of", handle);
    --block->locks;
}

void TableMemory::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Block& block : m_blocks)
        release(block);
    // Numbering starts again at handle 1, so handles from before the reset must not be used
    // afterwards.
    m_blocks.clear();
    m_records.clear();
    m_errors.clear();
}

std::size_t TableMemory::liveBlocks() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t live = 0;
    for (const Block& block : m_blocks)
        live += block.live ? 1 : 0;
    return live;
}

std::size_t TableMemory::heldLocks() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t held = 0;
    // Adds up nested locks, so one block locked twice counts as 2.
    for (const Block& block : m_blocks)
        held += block.locks;
    return held;
}

bool TableMemory::isLive(TW_HANDLE handle) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Block* block = find(handle);
    return block && block->live;
}

std::size_t TableMemory::lockCount(TW_HANDLE handle) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Block* block = find(handle);
    return block ? block->locks : 0;
}

std::uint32_t TableMemory::blockSize(TW_HANDLE handle) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Block* block = find(handle);
    // A live block of size 0 also answers 0; isLive tells it from a freed or foreign handle.
    return block && block->live ? block->size : 0;
}

std::size_t TableMemory::allocationCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t count = 0;
    // Counts from the log, so blocks freed since then are included.
    for (const Record& record : m_records)
        count += record.operation == Operation::Allocate ? 1 : 0;
    return count;
}

std::size_t TableMemory::freeCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t count = 0;
    // Rejected frees are logged too, so freeing one block twice counts as 2.
    for (const Record& record : m_records)
        count += record.operation == Operation::Free ? 1 : 0;
    return count;
}

std::vector<TableMemory::Record> TableMemory::records() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

std::vector<std::string> TableMemory::errors() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_errors;
}

std::vector<std::string> TableMemory::leftOver() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        const Block& block = m_blocks[i];
        if (!block.live) continue;
        std::ostringstream text;
        // The number printed equals the block's handle value, matching the error texts.
        text << "block " << i + 1 << " of " << block.size << " bytes still allocated";
        if (block.locks) text << " and locked " << block.locks << " times";
        lines.push_back(text.str());
    }
    return lines;
}

TableMemory& processTable() {
    static TableMemory* table = new TableMemory; // outlives every static that may still free into it
    return *table;
}

// A plain function like this and the three below can be passed as a callback, which a member
// function of the table cannot.
TW_HANDLE processTableAllocate(TW_UINT32 size) {
    return processTable().allocate(size);
}

void processTableFree(TW_HANDLE handle) {
    processTable().free(handle);
}

TW_MEMREF processTableLock(TW_HANDLE handle) {
    return processTable().lock(handle);
}

void processTableUnlock(TW_HANDLE handle) {
    processTable().unlock(handle);
}

} // namespace twtest
