/*
 * Checks who allocates, locks and frees memory in the framework's helpers, using the fake
 * manager's counters, live-block queries and operation records as evidence. The first test resets
 * the module and expects global memory; the others expect the fake manager's functions to be in
 * use. Handles wrapped in an owner or a capability are released by destructors, so many checks
 * depend on where a scope ends. Blocks that stand for the application's property are freed by hand
 * at the end of a test.
 */
#include "stub_source.h"
#include "twpp/memory.h"

#include "globalmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

using namespace Twpp;

namespace {

class DsmMemory : public stub::FrameworkTest {};

TEST_F(DsmMemory, BeforeTheManagerHandsItsEntriesBlocksAreZeroFilledGlobalMemory) {
    // Drops the manager's memory functions; without this the allocation below would go to the fake
    // manager, as it does in the other tests.
    resetSourceModule();
    TW_HANDLE handle = memAllocate(64);
    ASSERT_TRUE(vl::gmem::isValid(handle));
    EXPECT_EQ(vl::gmem::size(handle), 64u);
    {
        // The lock lasts as long as this object, so the count of 0 can only be seen after the
        // closing brace.
        LockedData locked(handle);
        EXPECT_EQ(vl::gmem::lockCount(handle), 1u);
        for (std::size_t i = 0; i < 64; ++i)
            ASSERT_EQ(locked.bytes()[i], 0) << i;
    }
    EXPECT_EQ(vl::gmem::lockCount(handle), 0u);
    memFree(handle);
    EXPECT_EQ(dsm().allocationCount(), 0u) << "the fake manager was not used";
}

TEST_F(DsmMemory, AFailedAllocationThrowsBadAlloc) {
    // The count starts here: the first memAllocate succeeds and the second is the one refused.
    dsm().failAllocation(2);
    TW_HANDLE first = memAllocate(8);
    EXPECT_THROW(memAllocate(8), std::bad_alloc);
    memFree(first);
}

TEST_F(DsmMemory, ALockThatAnswersNullIsReportedAsLowMemoryAndLeavesNothingLocked) {
    MemHandle block(memAllocate(8));
    dsm().failLocks(true);
    // The constructor itself throws, so no destructor runs for this object; a lock taken before
    // the throw would stay held and show up in the count below.
    EXPECT_THROW(LockedData locked(block.get()), std::bad_alloc);
    dsm().failLocks(false);
    EXPECT_EQ(dsm().lockCount(block.get()), 0u);
}

TEST_F(DsmMemory, OwnersFreeTheirHandleOnceAndMovesTransferIt) {
    TW_HANDLE handle = memAllocate(4);
    {
        MemHandle owner(handle);
        MemHandle moved(std::move(owner));
        EXPECT_EQ(owner.get(), nullptr);
        EXPECT_EQ(moved.get(), handle);
        MemHandle other(memAllocate(4));
        // Two blocks are live before this line and one after it. The remaining one is freed at the
        // closing brace, which brings freeCount to 2.
        other = std::move(moved); // frees other's block
        EXPECT_EQ(dsm().liveBlocks(), 1u);
    }
    EXPECT_FALSE(dsm().isLive(handle));
    EXPECT_EQ(dsm().freeCount(), 2u);
}

TEST_F(DsmMemory, TheGuardProtectsOnlyTheApplicationsOwnContainer) {
    TW_HANDLE appContainer = memAllocate(6);
    // Marks the handle that Capability must not free. Only one handle is guarded, so the temporary
    // container is released as usual.
    setAppContainerGuard(appContainer);
    TW_HANDLE temporary = memAllocate(6);
    {
        Capability own(CapType::XferCount, ConType::OneValue, appContainer);
        Capability dropped(CapType::XferCount, ConType::OneValue, temporary);
    }
    // The guard is lifted only after both capabilities are destroyed; lifted earlier, it would no
    // longer keep `own` from freeing the application's container.
    clearAppContainerGuard();
    EXPECT_TRUE(dsm().isLive(appContainer)) << "the application's container is never freed by the source";
    EXPECT_FALSE(dsm().isLive(temporary)) << "a container built and dropped inside the call is freed";
    memFree(appContainer);
}

TEST_F(DsmMemory, MoveAssignFreesTheTargetsOldContainerButNeverTheApplicationsOwn) {
    TW_CAPABILITY record{CAP_XFERCOUNT, TWON_ONEVALUE, memAllocate(6)};
    TW_HANDLE appContainer = record.hContainer;
    setAppContainerGuard(appContainer);
    // The reference works on the record's own memory, which is why the assignment below is visible
    // in record.Cap, record.ConType and record.hContainer.
    Capability& application = Capability::fromRecord(record);
    Capability answer(CapType::IPixelType, ConType::Enumeration, memAllocate(20));
    TW_HANDLE answerContainer = answer.container();
    Capability::moveAssign(application, answer);
    clearAppContainerGuard();
    EXPECT_EQ(record.Cap, ICAP_PIXELTYPE);
    EXPECT_EQ(record.ConType, TWON_ENUMERATION);
    const TW_HANDLE received = record.hContainer; // copied out of the packed record
    EXPECT_EQ(received, answerContainer);
    EXPECT_EQ(answer.container(), nullptr);
    EXPECT_TRUE(dsm().isLive(appContainer));
    memFree(appContainer);
    memFree(answerContainer); // the application frees what it received
}

TEST_F(DsmMemory, MovingACapabilityIntoItselfKeepsItsContainer) {
    Capability cap(CapType::XferCount, ConType::OneValue, memAllocate(6));
    TW_HANDLE container = cap.container();
    Capability::moveAssign(cap, cap);
    EXPECT_EQ(cap.container(), container);
    EXPECT_TRUE(dsm().isLive(container));
    // Read while cap is still alive, so any free counted here could only come from the
    // self-assignment.
    EXPECT_EQ(dsm().freeCount(), 0u);
}

// Builds an entry as an application might send it. ReturnCode gets a recognisable value so that a
// test can tell whether allocateInfo touched it, and Item is taken as a bare number that need not
// name a block.
TW_INFO infoEntry(TW_UINT16 type, TW_UINT16 count, TW_UINTPTR item) {
    TW_INFO entry{};
    entry.InfoID = TWEI_BARCODECOUNT;
    entry.ItemType = type;
    entry.NumItems = count;
    entry.ReturnCode = TWRC_INFONOTSUPPORTED;
    entry.Item = item;
    return entry;
}

TEST_F(DsmMemory, InfoAllocationKeepsSmallDataInlineAndLargeDataInAHandle) {
    TW_INFO entry = infoEntry(TWTY_UINT16, 0, 0);
    // One UInt32 takes 4 bytes and fits into the pointer-sized Item, so no block is needed.
    allocateInfo(entry, Type::UInt32, 1);
    EXPECT_EQ(entry.ItemType, TWTY_UINT32);
    EXPECT_EQ(entry.NumItems, 1);
    EXPECT_EQ(entry.ReturnCode, TWRC_INFONOTSUPPORTED) << "ReturnCode is not touched";
    EXPECT_EQ(dsm().liveBlocks(), 0u);

    allocateInfo(entry, Type::Str255, 1);
    TW_HANDLE text = reinterpret_cast<TW_HANDLE>(entry.Item);
    EXPECT_TRUE(dsm().isLive(text));
    EXPECT_EQ(dsm().blockSize(text), 256u);

    allocateInfo(entry, Type::Str255, 1); // already fits: nothing changes
    EXPECT_EQ(reinterpret_cast<TW_HANDLE>(entry.Item), text);
    memFree(text); // the application frees what it received
}

// What the application put into an entry is overwritten and never freed by the source: its Item is
// no block the source handed out, whatever ItemType and NumItems claim.
TEST_F(DsmMemory, InfoAllocationOverwritesWhatTheApplicationSentWithoutFreeingIt) {
    // The list block holds three handles that each name a block, so code that believed TWTY_HANDLE
    // with a count of 3 would find four blocks to free.
    TW_HANDLE list = memAllocate(3 * sizeof(TW_HANDLE));
    TW_HANDLE inner[3] = {memAllocate(10), memAllocate(10), memAllocate(10)};
    {
        LockedData locked(list);
        std::memcpy(locked.data(), inner, sizeof inner);
    }
    struct Case {
        const char* name;
        TW_INFO entry;
        Type type;
        TW_UINT16 count;
    };
    const Case cases[] = {
        {"handle list to inline", infoEntry(TWTY_HANDLE, 3, reinterpret_cast<TW_UINTPTR>(list)), Type::UInt16,
         1},
        {"inline handle to inline", infoEntry(TWTY_HANDLE, 1, reinterpret_cast<TW_UINTPTR>(inner[0])),
         Type::UInt8, 2},
        {"text to text of another length", infoEntry(TWTY_STR255, 1, reinterpret_cast<TW_UINTPTR>(inner[1])),
         Type::Str32, 1},
        {"garbage claiming a handle", infoEntry(TWTY_HANDLE, 2, 0x5A5A5A5A), Type::UInt32, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TW_INFO entry = c.entry;
        // The setup above has already recorded allocations and a lock; only the records added from
        // this index on belong to the call under test.
        const std::size_t before = dsm().records().size();
        allocateInfo(entry, c.type, c.count);
        const auto records = dsm().records();
        for (std::size_t i = before; i < records.size(); ++i)
            EXPECT_EQ(records[i].operation, twtest::TableMemory::Operation::Allocate)
                << "only a block of the source's own is allocated; nothing is freed or locked";
        EXPECT_EQ(entry.ItemType, static_cast<TW_UINT16>(c.type));
        EXPECT_EQ(entry.NumItems, c.count);
        // Repeats the size rule to know whether Item is a handle to free: two UInt8 take 2 bytes
        // and stay inline, while one Str32 is larger than a pointer and gets a block.
        TW_HANDLE fresh = typeSize(c.type) * c.count > sizeof(TW_UINTPTR)
                              ? reinterpret_cast<TW_HANDLE>(entry.Item)
                              : nullptr;
        if (!fresh) {
            EXPECT_EQ(entry.Item, 0u) << "inline data starts cleared";
        }
        if (fresh) memFree(fresh);
    }
    EXPECT_TRUE(dsm().isLive(list));
    for (TW_HANDLE handle : inner)
        EXPECT_TRUE(dsm().isLive(handle));
    for (TW_HANDLE handle : inner)
        memFree(handle);
    memFree(list);
}

TEST_F(DsmMemory, FailedInfoAllocationLeavesTheEntryAsItWas) {
    TW_HANDLE old = memAllocate(256);
    TW_INFO entry = infoEntry(TWTY_STR255, 1, reinterpret_cast<TW_UINTPTR>(old));
    // Armed after `old` exists, so the refused allocation is the one inside allocateInfo. Two
    // Str128 cannot fit inline and force that allocation.
    dsm().failAllocation(1);
    EXPECT_THROW(allocateInfo(entry, Type::Str128, 2), std::bad_alloc);
    EXPECT_EQ(entry.ItemType, TWTY_STR255);
    EXPECT_EQ(reinterpret_cast<TW_HANDLE>(entry.Item), old);
    EXPECT_TRUE(dsm().isLive(old));
    memFree(old);
}

TEST_F(DsmMemory, AnEntryOfNoItemTypeReleasesNothing) {
    // The item 0x1234 is no block of the fake manager, so any attempt to free or lock it would
    // leave an entry in errors().
    TW_INFO entry = infoEntry(13, 4, 0x1234);
    allocateInfo(entry, Type::UInt32, 1);
    EXPECT_EQ(entry.ItemType, TWTY_UINT32);
    EXPECT_TRUE(dsm().errors().empty());
}

} // namespace
