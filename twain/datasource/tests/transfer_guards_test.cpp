// Transfers of vorlan_ds driven directly with a scanner object of our own that answers what the
// simulated scanner never does.
#include "fake_scanner.h"
#include "vorlan_ds.h"

#include "table_memory.h"
#include "twpp/memory.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using dstest::FakeImage;
using dstest::FakeScanner;

// Manager memory whose blocks end at an inaccessible page: a write past a block stops the test.
twtest::TableMemory& table() {
    // One table serves the whole process, which is why SetUp resets it before each test.
    return twtest::processTable();
}

// The using declarations let tests choose the state and the scanner directly, without going
// through the opening and enabling calls.
class TestableSource : public vorlan_ds {
public:
    using Twpp::SourceBase::setState;
    using vorlan_ds::adoptScanner;
};

class TransferGuardsTest : public ::testing::Test {
protected:
    // The memory functions are installed before any transfer can allocate, and the scanner is
    // given its image before the source adopts it. The source then starts in XferReady, the state
    // from which transfers are requested.
    void SetUp() override {
        Twpp::setDsmMemory(Twpp::DsmMemoryEntries{&twtest::processTableAllocate, &twtest::processTableFree,
                                                  &twtest::processTableLock, &twtest::processTableUnlock});
        table().reset();
        image.data.resize(14 + 1000);
        // Byte i holds i modulo 256, so data copied from a wrong offset is noticed. The first 14
        // bytes are the part a native transfer leaves out.
        std::iota(image.data.begin(), image.data.end(), std::uint8_t(0));
        scanner.image = &image;
        source.adoptScanner(&scanner);
        source.setState(Twpp::DsState::XferReady);
    }
    void TearDown() override {
        source.adoptScanner(nullptr);
        Twpp::setDsmMemory(Twpp::defaultDsmMemory());
        // Checked after each test in the fixture: a lock left held, or an error recorded by the
        // table, fails a test whose own expectations passed.
        EXPECT_TRUE(table().errors().empty()) << ::testing::PrintToString(table().errors());
        EXPECT_EQ(table().heldLocks(), 0u);
    }
    Twpp::Result call(Twpp::DataGroup group, Twpp::Dat dat, Twpp::Msg msg, void* data) {
        return source.call(origin, group, dat, msg, data);
    }

    Twpp::Identity origin{};
    FakeImage image;
    FakeScanner scanner;
    // Declared last and so destroyed first, while the scanner and the image it may still refer to
    // exist.
    TestableSource source;
};

TEST_F(TransferGuardsTest, NativeChunkClaimingMoreThanRemainsIsClamped) {
    // The scanner now reports 500 bytes more than it has left. Trusting that count would write
    // past the block and hit the inaccessible page.
    image.overclaim = 500;
    TW_HANDLE handle = nullptr;
    EXPECT_EQ(call(Twpp::DataGroup::Image, Twpp::Dat::ImageNativeXfer, Twpp::Msg::Get, &handle),
              Twpp::Result(Twpp::ConditionCode::Success, Twpp::ReturnCode::XferDone));
    // An assertion, because the lines below read through the handle.
    ASSERT_NE(handle, nullptr);
    // The block has the size of the whole image, 1014 bytes; the comparison below covers the 1000
    // that follow the first 14.
    EXPECT_EQ(table().blockSize(handle), image.data.size());
    const auto* bytes = static_cast<const std::uint8_t*>(table().lock(handle));
    EXPECT_TRUE(std::equal(image.data.begin() + 14, image.data.end(), bytes));
    table().unlock(handle);
    table().free(handle);
    EXPECT_EQ(scanner.removed, 1);
    EXPECT_EQ(image.references, 1) << "the transfer's reference was returned";
}

TEST_F(TransferGuardsTest, MemoryTransferOfAnImageWithoutRowSizeFails) {
    // With rows of zero bytes, no row count can be worked out for the 4096-byte buffer, so the
    // transfer has to be refused before any strip is delivered.
    image.rowBytes = 0;
    std::vector<std::uint8_t> buffer(4096);
    TW_IMAGEMEMXFER mem{};
    mem.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    mem.Memory.Length = static_cast<TW_UINT32>(buffer.size());
    mem.Memory.TheMem = buffer.data();
    EXPECT_EQ(call(Twpp::DataGroup::Image, Twpp::Dat::ImageMemXfer, Twpp::Msg::Get, &mem),
              Twpp::Result::failure(Twpp::ConditionCode::Bummer));
    EXPECT_EQ(scanner.removed, 0) << "the page stays queued";
    EXPECT_EQ(image.references, 1);
}

// The handle's length is Length: the strip stays inside it (a byte past it would stop the test).
TEST_F(TransferGuardsTest, MemoryStripsIntoAHandleStayInsideItsLength) {
    // 25 is deliberately not a multiple of the 10-byte row: two rows take 20 bytes and the last 5
    // stay unused, as a third row would end at 30.
    TW_HANDLE block = table().allocate(25);
    TW_IMAGEMEMXFER mem{};
    mem.Memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
    mem.Memory.Length = 25;
    mem.Memory.TheMem = block;
    EXPECT_EQ(call(Twpp::DataGroup::Image, Twpp::Dat::ImageMemXfer, Twpp::Msg::Get, &mem),
              Twpp::Result::success());
    // Fields of a packed record, compared as copies.
    const TW_UINT32 rows = mem.Rows;
    const TW_UINT32 written = mem.BytesWritten;
    EXPECT_EQ(rows, 2u) << "two 10-byte rows fit the 25-byte block";
    EXPECT_EQ(written, 20u);
    // The source locks the handle to write into it and has to release that lock before returning,
    // since the block belongs to the application.
    EXPECT_EQ(table().lockCount(block), 0u);
    table().free(block);
    TW_PENDINGXFERS pending{};
    // Resetting pending transfers is a state 6 request in TWAIN, so the state is set by hand after
    // the unfinished strip.
    source.setState(Twpp::DsState::XferReady);
    EXPECT_EQ(call(Twpp::DataGroup::Control, Twpp::Dat::PendingXfers, Twpp::Msg::Reset, &pending),
              Twpp::Result::success());
    EXPECT_EQ(image.references, 1) << "the reset dropped the kept image";
}

// An unfinished memory transfer holds a reference to its image until something ends it.
class KeptImageTest : public TransferGuardsTest {
protected:
    // Leaves a transfer unfinished: 100 bytes hold ten 10-byte rows, fewer than the image has, so
    // the answer is success and not XferDone. The count of 2 is the fixture's own reference plus
    // the one the source keeps.
    void startStrips() {
        std::vector<std::uint8_t> buffer(100);
        TW_IMAGEMEMXFER mem{};
        mem.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        mem.Memory.Length = static_cast<TW_UINT32>(buffer.size());
        mem.Memory.TheMem = buffer.data();
        ASSERT_EQ(call(Twpp::DataGroup::Image, Twpp::Dat::ImageMemXfer, Twpp::Msg::Get, &mem),
                  Twpp::Result::success());
        ASSERT_EQ(image.references, 2) << "kept for the next strip";
    }
};

TEST_F(KeptImageTest, DisableReleasesIt) {
    startStrips();
    TW_USERINTERFACE ui{};
    EXPECT_EQ(call(Twpp::DataGroup::Control, Twpp::Dat::UserInterface, Twpp::Msg::DisableDs, &ui),
              Twpp::Result::success());
    EXPECT_EQ(image.references, 1);
}

TEST_F(KeptImageTest, CloseReleasesIt) {
    startStrips();
    // Jumps to Open without disabling, so the release seen below has to come from closing itself.
    source.setState(Twpp::DsState::Open);
    Twpp::Identity identity{};
    EXPECT_EQ(call(Twpp::DataGroup::Control, Twpp::Dat::Identity, Twpp::Msg::CloseDs, &identity),
              Twpp::Result::success());
    EXPECT_EQ(image.references, 1);
    // Closing also lets go of the scanner, not just of the image.
    EXPECT_EQ(source.capabilityHost().scanner(), nullptr);
}

TEST_F(KeptImageTest, DestructionReleasesIt) {
    startStrips();
    {
        // A second source shares the scanner and the image. Its unfinished strip raises the count
        // from 2 to 3, and the end of this block destroys it without a reset, disable or close.
        TestableSource other;
        other.adoptScanner(&scanner);
        other.setState(Twpp::DsState::XferReady);
        std::vector<std::uint8_t> buffer(100);
        TW_IMAGEMEMXFER mem{};
        mem.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        mem.Memory.Length = 100;
        mem.Memory.TheMem = buffer.data();
        ASSERT_EQ(other.call(origin, Twpp::DataGroup::Image, Twpp::Dat::ImageMemXfer, Twpp::Msg::Get, &mem),
                  Twpp::Result::success());
        EXPECT_EQ(image.references, 3);
    }
    // Back to 2 and not 1: the fixture's source still has its own strip transfer open, and the
    // other's destruction must not touch that reference.
    EXPECT_EQ(image.references, 2) << "the destroyed instance returned its reference";
}

TEST_F(TransferGuardsTest, LayoutWithoutResolutionFails) {
    // A layout frame is a length, pixels divided by dots per inch, and 0 leaves nothing to divide
    // by. The request must fail instead of returning a meaningless frame.
    scanner.dpi = 0;
    source.setState(Twpp::DsState::Open);
    TW_IMAGELAYOUT layout{};
    EXPECT_EQ(call(Twpp::DataGroup::Image, Twpp::Dat::ImageLayout, Twpp::Msg::Get, &layout),
              Twpp::Result::failure(Twpp::ConditionCode::Bummer));
}

} // namespace
