// The tests' manager memory finds what a source could do wrong with manager memory.
#include "table_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using twtest::TableMemory;

// A handle is the index plus one, so the first two allocations give 1 and 2 and no block gets the
// null handle.
TEST(TableMemory, HandlesAreTableIndexesAndLocksAnswerZeroFilledBlocksOfTheirOwn) {
    TableMemory table;
    TW_HANDLE first = table.allocate(10);
    TW_HANDLE second = table.allocate(3000);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first), 1u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second), 2u);
    auto* bytes = static_cast<std::uint8_t*>(table.lock(second));
    ASSERT_NE(bytes, nullptr);
    // The locked pointer must differ from the handle, or code that skips the lock and uses the
    // handle as a pointer would pass unnoticed.
    EXPECT_NE(static_cast<void*>(bytes), second);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    std::memset(bytes, 0x5A, 3000);
    EXPECT_EQ(table.lockCount(second), 1u);
    table.unlock(second);
    EXPECT_EQ(table.blockSize(second), 3000u);
    table.free(first);
    table.free(second);
    EXPECT_EQ(table.liveBlocks(), 0u);
    EXPECT_TRUE(table.errors().empty());
    // Two allocations, a lock, an unlock and two frees make six records in call order, so the lock
    // is at index 2 and the unlock at 3.
    const std::vector<TableMemory::Record> records = table.records();
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[2].operation, TableMemory::Operation::Lock);
    EXPECT_EQ(records[3].operation, TableMemory::Operation::Unlock);
}

TEST(TableMemory, EveryMisuseIsAnError) {
    struct Case {
        const char* name;
        std::function<void(TableMemory&, TW_HANDLE)> misuse;
        const char* error;
    };
    const Case cases[] = {
        {"free of a handle never handed out",
         [](TableMemory& t, TW_HANDLE) { t.free(reinterpret_cast<TW_HANDLE>(77)); },
         "free of a foreign handle 77"},
        {"double free",
         [](TableMemory& t, TW_HANDLE h) {
             t.free(h);
             t.free(h);
         },
         "double free of handle 1"},
        {"lock of a freed block",
         [](TableMemory& t, TW_HANDLE h) {
             // Handles are never reused, so handle 1 is still known as freed here and not reported
             // as foreign.
             t.free(h);
             EXPECT_EQ(t.lock(h), nullptr);
         },
         "lock of a freed handle 1"},
        {"lock of a pointer", [](TableMemory& t, TW_HANDLE) { EXPECT_EQ(t.lock(&t), nullptr); },
         "lock of a foreign"},
        {"unlock without a lock", [](TableMemory& t, TW_HANDLE h) { t.unlock(h); },
         "unlock without a lock of handle 1"},
        {"free of a locked block",
         [](TableMemory& t, TW_HANDLE h) {
             t.lock(h);
             t.free(h);
         },
         "free of a locked block, handle 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh table for each case makes the handle 1, as the expected texts say, and keeps
        // earlier errors out of the count.
        TableMemory table;
        TW_HANDLE handle = table.allocate(8);
        c.misuse(table, handle);
        ASSERT_EQ(table.errors().size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(table.errors()[0].rfind(c.error, 0), 0u) << table.errors()[0];
    }
}

TEST(TableMemory, LeftOverBlocksAndLocksAreListed) {
    TableMemory table;
    table.allocate(4);
    TW_HANDLE locked = table.allocate(6);
    table.lock(locked);
    EXPECT_EQ(table.leftOver(),
              (std::vector<std::string>{"block 1 of 4 bytes still allocated",
                                        "block 2 of 6 bytes still allocated and locked 1 times"}));
}

// A byte past the allocated length lies on an inaccessible page.
TEST(TableMemoryDeathTest, TouchingAByteBeyondTheBlockStopsTheProgram) {
    TableMemory table;
    TW_HANDLE handle = table.allocate(21);
    // Volatile keeps the compiler from dropping the accesses, above all the read whose value is
    // discarded.
    auto* bytes = static_cast<volatile std::uint8_t*>(table.lock(handle));
    bytes[20] = 1;
    // Offset 20 is the last of 21 bytes, so 21 is the first outside. The access runs in a child
    // process, which lets this one go on to the unlock.
    EXPECT_DEATH(bytes[21] = 1, "");
    EXPECT_DEATH((void)bytes[21], "");
    table.unlock(handle);
}

} // namespace
