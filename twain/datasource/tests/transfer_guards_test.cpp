// Transfers of vorlan_ds driven directly with a scanner object of our own that answers what the
// simulated scanner never does.
#include "fake_scanner.h"
#include "vorlan_ds.h"

#include "globalmem.h"
#include "twpp/memory.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using dstest::FakeImage;
using dstest::FakeScanner;

// Every block carries guard bytes behind its end, checked when it is freed.
constexpr std::size_t kGuardBytes = 64;
constexpr std::uint8_t kGuard = 0xAB;
bool g_guardsIntact = true;

TW_HANDLE guardedAllocate(TW_UINT32 size) {
    TW_HANDLE handle = vl::gmem::alloc(std::uint64_t(size) + kGuardBytes, vl::gmem::ZeroInit);
    auto* bytes = static_cast<std::uint8_t*>(vl::gmem::lock(handle));
    std::memset(bytes + size, kGuard, kGuardBytes);
    vl::gmem::unlock(handle);
    return handle;
}

void checkGuards(TW_HANDLE handle, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(vl::gmem::lock(handle));
    for (std::size_t i = 0; i < kGuardBytes; ++i)
        g_guardsIntact = g_guardsIntact && bytes[size + i] == kGuard;
    vl::gmem::unlock(handle);
}

class TestableSource : public vorlan_ds {
public:
    using Twpp::SourceBase::setState;
};

class TransferGuardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Twpp::setDsmMemory(Twpp::DsmMemoryEntries{&guardedAllocate, [](TW_HANDLE h) { vl::gmem::free(h); },
                                                  [](TW_HANDLE h) -> TW_MEMREF { return vl::gmem::lock(h); },
                                                  [](TW_HANDLE h) { vl::gmem::unlock(h); }});
        g_guardsIntact = true;
        image.data.resize(14 + 1000);
        std::iota(image.data.begin(), image.data.end(), std::uint8_t(0));
        scanner.image = &image;
        source.scanner = &scanner;
        source.setState(Twpp::DsState::XferReady);
    }
    void TearDown() override {
        source.scanner = nullptr;
        Twpp::setDsmMemory(Twpp::defaultDsmMemory());
    }
    Twpp::Result call(Twpp::DataGroup group, Twpp::Dat dat, Twpp::Msg msg, void* data) {
        return source.call(origin, group, dat, msg, data);
    }

    Twpp::Identity origin{};
    FakeImage image;
    FakeScanner scanner;
    TestableSource source;
};

TEST_F(TransferGuardsTest, NativeChunkClaimingMoreThanRemainsIsClamped) {
    image.overclaim = 500;
    TW_HANDLE handle = nullptr;
    EXPECT_EQ(call(Twpp::DataGroup::Image, Twpp::Dat::ImageNativeXfer, Twpp::Msg::Get, &handle),
              Twpp::Result(Twpp::ConditionCode::Success, Twpp::ReturnCode::XferDone));
    ASSERT_NE(handle, nullptr);
    const auto* bytes = static_cast<const std::uint8_t*>(vl::gmem::lock(handle));
    EXPECT_TRUE(std::equal(image.data.begin() + 14, image.data.end(), bytes));
    vl::gmem::unlock(handle);
    checkGuards(handle, image.data.size());
    EXPECT_TRUE(g_guardsIntact) << "nothing written past the block";
    vl::gmem::free(handle);
    EXPECT_EQ(scanner.removed, 1);
    EXPECT_EQ(image.references, 1) << "the transfer's reference was returned";
}

TEST_F(TransferGuardsTest, MemoryTransferOfAnImageWithoutRowSizeFails) {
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

TEST_F(TransferGuardsTest, MemoryStripsIntoAHandleStayInsideTheBlock) {
    TW_HANDLE block = vl::gmem::alloc(25, vl::gmem::ZeroInit);
    TW_IMAGEMEMXFER mem{};
    mem.Memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
    mem.Memory.Length = 4096; // claims more than the block holds
    mem.Memory.TheMem = block;
    EXPECT_EQ(call(Twpp::DataGroup::Image, Twpp::Dat::ImageMemXfer, Twpp::Msg::Get, &mem),
              Twpp::Result::success());
    EXPECT_EQ(mem.Rows, 2u) << "two 10-byte rows fit the 25-byte block";
    EXPECT_EQ(mem.BytesWritten, 20u);
    EXPECT_EQ(vl::gmem::lockCount(block), 0u);
    vl::gmem::free(block);
    TW_PENDINGXFERS pending{};
    source.setState(Twpp::DsState::XferReady);
    EXPECT_EQ(call(Twpp::DataGroup::Control, Twpp::Dat::PendingXfers, Twpp::Msg::Reset, &pending),
              Twpp::Result::success());
    EXPECT_EQ(image.references, 1) << "the reset dropped the kept image";
}

// An unfinished memory transfer holds a reference to its image until something ends it.
class KeptImageTest : public TransferGuardsTest {
protected:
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
    source.setState(Twpp::DsState::Open);
    Twpp::Identity identity{};
    EXPECT_EQ(call(Twpp::DataGroup::Control, Twpp::Dat::Identity, Twpp::Msg::CloseDs, &identity),
              Twpp::Result::success());
    EXPECT_EQ(image.references, 1);
    EXPECT_EQ(source.scanner, nullptr);
}

TEST_F(KeptImageTest, DestructionReleasesIt) {
    startStrips();
    {
        TestableSource other;
        other.scanner = &scanner;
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
    EXPECT_EQ(image.references, 2) << "the destroyed instance returned its reference";
}

TEST_F(TransferGuardsTest, LayoutWithoutResolutionFails) {
    scanner.dpi = 0;
    source.setState(Twpp::DsState::Open);
    TW_IMAGELAYOUT layout{};
    EXPECT_EQ(call(Twpp::DataGroup::Image, Twpp::Dat::ImageLayout, Twpp::Msg::Get, &layout),
              Twpp::Result::failure(Twpp::ConditionCode::Bummer));
}

} // namespace
