/*
 * Checks the TWAIN capability containers byte for byte, in both directions. The builders' results
 * are compared with hand-written little-endian blocks, and such blocks are given to the readers as
 * an application would send them. A fake source manager stands behind both paths: it supplies the
 * memory, can refuse an allocation, and reports block sizes, live blocks and lock counts. The
 * tables of builders and readers are shared or crossed with container kinds, so a new builder or
 * reader is covered by adding a row.
 */
#include "stub_source.h"
#include "twpp/containers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

using namespace Twpp;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes le16(std::uint16_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8)};
}
Bytes le32(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}
Bytes zeros(std::size_t n) {
    return Bytes(n, 0);
}

// The whole block the builder allocated (the test manager knows what was asked of it).
Bytes contentOf(const Capability& cap) {
    // The size comes from the fake manager and not from the header, so a block allocated too long
    // or too short shows up in the comparison.
    const std::uint32_t size = fake::FakeDsm::instance().blockSize(cap.container());
    LockedData locked(cap.container());
    return Bytes(locked.bytes(), locked.bytes() + size);
}

// A container as an application sends it: exactly these bytes in manager memory.
Capability sent(ConType kind, const Bytes& bytes) {
    Capability cap(CapType::XferCount, kind, memAllocate(static_cast<std::uint32_t>(bytes.size())));
    LockedData locked(cap.container());
    std::memcpy(locked.data(), bytes.data(), bytes.size());
    return cap;
}

// The base class supplies dsm(), the fake manager whose failures, blocks and locks the tests
// control and count.
class ContainerTest : public stub::FrameworkTest {};

struct BuilderCase {
    const char* name;
    // A function and not a finished Capability, so that a test can arrange a failing allocation
    // before the builder runs.
    std::function<Capability()> build;
    std::uint16_t cap;
    ConType kind;
    Bytes bytes;
};

const CapType kCap = CapType(0x8801);

std::vector<BuilderCase> builderCases() {
    Str255 text("abc");
    // Item type and string field together: 2 + 3 + 253 = 258 bytes. The zeros also require the
    // builder to clear the field behind the text.
    Bytes str255 = join({le16(TWTY_STR255), Bytes{'a', 'b', 'c'}, zeros(253)});
    // Expected layouts: a OneValue is the item type and at least four value bytes; a Range is the
    // type and five 32-bit fields; an Enumeration has a 14-byte header of type, count, current
    // index and default index; an Array has a 6-byte header of type and count. Items follow the
    // header without padding. Where a builder gets only a count, the item space is expected to be
    // zero.
    return {
        {"Int16 sign-extended",
         [] { return createOneValue<Int16>(kCap, -2); },
         0x8801,
         ConType::OneValue,
         {0x01, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"UInt16 zero-extended",
         [] { return createOneValue<UInt16>(kCap, 0xFFFE); },
         0x8801,
         ConType::OneValue,
         {0x04, 0x00, 0xFE, 0xFF, 0x00, 0x00}},
        {"Int32", [] { return createOneValue<Int32>(kCap, -5); }, 0x8801, ConType::OneValue,
         join({le16(TWTY_INT32), le32(0xFFFFFFFB)})},
        {"UInt32", [] { return createOneValue<UInt32>(kCap, 0x12345678); }, 0x8801, ConType::OneValue,
         join({le16(TWTY_UINT32), le32(0x12345678)})},
        {"Bool holds 1 for true", [] { return createOneValue<Bool>(kCap, Bool::fromRaw(5)); }, 0x8801,
         ConType::OneValue, join({le16(TWTY_BOOL), le32(1)})},
        {"Fix32 whole then frac", [] { return createOneValue<Fix32>(kCap, Fix32(-1.5f)); }, 0x8801,
         ConType::OneValue, join({le16(TWTY_FIX32), le16(0xFFFE), le16(0x8000)})},
        {"Str255 in 258 bytes", [text] { return createOneValue<Str255>(kCap, text); }, 0x8801,
         ConType::OneValue, str255},
        {"fixed id ICAP_XFERMECH", [] { return createOneValue<CapType::IXferMech>(2); }, ICAP_XFERMECH,
         ConType::OneValue, join({le16(TWTY_UINT16), le32(2)})},
        {"fixed id ICAP_ORIENTATION", [] { return createOneValue<CapTypeEx::IOrientation>(3); },
         ICAP_ORIENTATION, ConType::OneValue, join({le16(TWTY_UINT16), le32(3)})},
        {"Int32 Range with current before default",
         [] { return createRange<Int32>(kCap, 50, 600, 1, 200, 300); }, 0x8801, ConType::Range,
         join({le16(TWTY_INT32), le32(50), le32(600), le32(1), le32(300), le32(200)})},
        {"Fix32 Range",
         [] {
             // The arguments end with current 1.0 and default 2.0, but the block holds the default
             // first. A Fix32 stores its whole part before its fraction, so 2.5 is whole 2 and
             // fraction 0x8000, bytes 02 00 00 80, written here as le32(0x80000002).
             return createRange<Fix32>(kCap, Fix32(0.0f), Fix32(2.5f), Fix32(0.5f), Fix32(1.0f), Fix32(2.0f));
         },
         0x8801, ConType::Range,
         join({le16(TWTY_FIX32), le32(0), le32(0x80000002), le32(0x80000000), le32(2), le32(1)})},
        {"UInt16 Enumeration header", [] { return createEnumeration<UInt16>(kCap, 3, 1, 2); }, 0x8801,
         ConType::Enumeration, join({le16(TWTY_UINT16), le32(3), le32(1), le32(2), zeros(6)})},
        {"UInt16 Enumeration short form", [] { return createEnumeration<UInt16>(kCap, 2); }, 0x8801,
         ConType::Enumeration, join({le16(TWTY_UINT16), le32(2), le32(0), le32(0), zeros(4)})},
        {"UInt32 Enumeration with fixed id", [] { return createEnumeration<UInt32>(1, 0, 0); }, 0x8104,
         ConType::Enumeration, join({le16(TWTY_UINT32), le32(1), le32(0), le32(0), zeros(4)})},
        {"ICAP_COMPRESSION Enumeration", [] { return createEnumeration<CapType::ICompression>(2, 1); },
         ICAP_COMPRESSION, ConType::Enumeration,
         join({le16(TWTY_UINT16), le32(2), le32(1), le32(0), zeros(4)})},
        {"empty Int32 list", [] { return createEnumerationFromList<Int32>(kCap, {}, 0, 0); }, 0x8801,
         ConType::Enumeration, join({le16(TWTY_INT32), le32(0), le32(0), le32(0)})},
        {"UInt16 list",
         [] {
             // The numbers after the list are the current index 2 and the default index 1. Three
             // two-byte items after the 14-byte header make 20 bytes.
             return createEnumerationFromList<UInt16>(kCap, {1, 2, 0x0304}, 2, 1);
         },
         0x8801, ConType::Enumeration,
         join({le16(TWTY_UINT16), le32(3), le32(2), le32(1), le16(1), le16(2), le16(0x0304)})},
        {"Bool list written unchanged",
         [] {
             // List items keep their raw value, here 7, whereas the OneValue case above turns a
             // raw 5 into 1.
             return createEnumerationFromList<Bool>(kCap, {Bool(false), Bool::fromRaw(7)}, 1, 0);
         },
         0x8801, ConType::Enumeration, join({le16(TWTY_BOOL), le32(2), le32(1), le32(0), le16(0), le16(7)})},
        {"UInt32 list with fixed id",
         [] {
             // No id is passed here, so the expected 0x8104 has to come from the builder itself.
             return createEnumerationFromList<UInt32>({9, 0xA0B0C0D0}, 1, 1);
         },
         0x8104, ConType::Enumeration,
         join({le16(TWTY_UINT32), le32(2), le32(1), le32(1), le32(9), le32(0xA0B0C0D0)})},
        {"Str255 list", [text] { return createEnumerationFromList<Str255>(kCap, {text}, 0, 0); }, 0x8801,
         ConType::Enumeration,
         join({le16(TWTY_STR255), le32(1), le32(0), le32(0), Bytes{'a', 'b', 'c'}, zeros(253)})},
        {"ICAP_SUPPORTEDEXTIMAGEINFO Array", [] { return createArray<CapType::ISupportedExtImageInfo>(4); },
         ICAP_SUPPORTEDEXTIMAGEINFO, ConType::Array, join({le16(TWTY_UINT16), le32(4), zeros(8)})},
    };
}

// Compares the whole block, so a stray byte in a field the builder should have cleared fails the
// case just as a wrong value does.
TEST_F(ContainerTest, BuildersWriteExactlyTheProtocolBytes) {
    for (const BuilderCase& c : builderCases()) {
        SCOPED_TRACE(c.name);
        Capability cap = c.build();
        EXPECT_EQ(cap.id(), c.cap);
        EXPECT_EQ(cap.conType(), c.kind);
        EXPECT_EQ(contentOf(cap), c.bytes);
    }
}

TEST_F(ContainerTest, BuildersThatGetNoMemoryThrowAndLeaveNothing) {
    for (const BuilderCase& c : builderCases()) {
        SCOPED_TRACE(c.name);
        // Set again for each case, right before the build, so that the failure meets the
        // allocation of the builder under test.
        dsm().failAllocation(1);
        EXPECT_THROW(c.build(), std::bad_alloc);
        // Holds only if no earlier case left a block behind either, so the first leaking builder
        // is the first one reported.
        EXPECT_EQ(dsm().liveBlocks(), 0u);
    }
}

TEST_F(ContainerTest, ListBuildersConsumeTheirList) {
    std::vector<Int32> values{1, 2, 3};
    Capability cap = createEnumerationFromList<Int32>(kCap, std::move(values), 0, 0);
    // Proves that the vector was really moved from: a builder taking a const reference would
    // accept std::move too, but leave the three values here.
    EXPECT_TRUE(values.empty());
}

TEST_F(ContainerTest, LockOperationsTestTheHandleFirstThenTheKind) {
    // This capability is wrong in two ways, having no handle and a kind other than Enumeration.
    // The DataException shows which test comes first; the readers below test in the opposite
    // order.
    Capability noContainer(CapType::XferCount, ConType::OneValue);
    EXPECT_THROW(lockEnumeration(noContainer), DataException);
    Capability range = createRange<Int32>(kCap, 0, 1, 1, 0, 0);
    EXPECT_THROW(lockOneValue(range), ContainerException);
    EXPECT_THROW(lockArray(range), ContainerException);
    {
        // The inner scope ends the lock's life before the last check. A count of exactly 1 also
        // shows that the two refused calls above left no lock behind.
        LockedData locked = lockRange(range);
        EXPECT_EQ(dsm().lockCount(range.container()), 1u);
        EXPECT_EQ(dsm().blockSize(range.container()), kRangeSize);
    }
    EXPECT_EQ(dsm().lockCount(range.container()), 0u);
}

// Every reader against every container kind: accepted kinds read, others throw ContainerException,
// also without a container; accepted kinds without a container throw DataException.
enum class Outcome { Reads, Refused };

struct ReaderRow {
    const char* reader;
    std::function<void(Capability&)> read;
    // A Range is the one kind on which the readers differ, so a single outcome per row is enough.
    // The numeric readers accept it; those for Bool, constants and strings refuse it.
    Outcome range;
};

std::vector<ReaderRow> readerRows() {
    return {
        {"readBoolValue", [](Capability& c) { readBoolValue(c); }, Outcome::Refused},
        {"readUInt8Value", [](Capability& c) { readUInt8Value(c); }, Outcome::Reads},
        {"readInt16Value", [](Capability& c) { readInt16Value(c); }, Outcome::Reads},
        {"readUInt16Value", [](Capability& c) { readUInt16Value(c); }, Outcome::Reads},
        {"readUInt16ConstantValue", [](Capability& c) { readUInt16ConstantValue(c); }, Outcome::Refused},
        {"readInt32Value", [](Capability& c) { readInt32Value(c); }, Outcome::Reads},
        {"readInt32ConstantValue", [](Capability& c) { readInt32ConstantValue(c); }, Outcome::Refused},
        {"readFix32Value", [](Capability& c) { readFix32Value(c); }, Outcome::Reads},
        {"readStr255Value", [](Capability& c) { readStr255Value(c); }, Outcome::Refused},
    };
}

TEST_F(ContainerTest, ReadersAcceptTheirContainerKindsAndRefuseTheRest) {
    // Str255 is the widest item type, so these zero-filled blocks are long enough for every reader
    // in the table and an accepted kind cannot fail for lack of bytes.
    const Bytes oneValue = join({le16(TWTY_STR255), zeros(256)});
    const Bytes enumeration = join({le16(TWTY_STR255), le32(1), le32(0), le32(0), zeros(256)});
    const Bytes range = join({le16(TWTY_INT32), zeros(20)});
    const Bytes array = join({le16(TWTY_UINT16), le32(1), zeros(2)});
    struct Kind {
        ConType kind;
        const Bytes* bytes;
        bool rangeKind;
        bool alwaysRefused;
    };
    // The last three kinds are refused by every reader. They share one well-formed Array block, so
    // the refusal must come from the kind and not from the bytes.
    const Kind kinds[] = {
        {ConType::OneValue, &oneValue, false, false}, {ConType::Enumeration, &enumeration, false, false},
        {ConType::Range, &range, true, false},        {ConType::Array, &array, false, true},
        {ConType(0x0007), &array, false, true},       {ConType::DontCare, &array, false, true}};
    for (const ReaderRow& row : readerRows()) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(row.reader) + " of ConType " + std::to_string(int(k.kind)));
            // Example: readBoolValue accepts OneValue and Enumeration but not Range, while
            // readInt32Value accepts all three.
            const bool accepted = !k.alwaysRefused && (!k.rangeKind || row.range == Outcome::Reads);
            Capability withContainer = sent(k.kind, *k.bytes);
            // Has the same kind but no memory, which tells the two checks apart: an accepted kind
            // gets as far as the missing handle, a refused one does not.
            Capability without(CapType::XferCount, k.kind);
            if (accepted) {
                EXPECT_NO_THROW(row.read(withContainer));
                EXPECT_THROW(row.read(without), DataException);
            } else {
                EXPECT_THROW(row.read(withContainer), ContainerException);
                EXPECT_THROW(row.read(without), ContainerException);
            }
        }
    }
}

TEST_F(ContainerTest, ReadersTakeTheCurrentValueOfEachKind) {
    // Current 200 and default 300 differ, so a reader that mixes up the two fields returns 300.
    Capability range = createRange<Int32>(kCap, 50, 600, 1, 200, 300);
    EXPECT_EQ(readInt32Value(range), 200);
    EXPECT_EQ(readUInt8Value(range), 200);
    Capability oneValue = createOneValue<Int16>(kCap, -2);
    EXPECT_EQ(readInt16Value(oneValue), -2);
    EXPECT_EQ(readInt32Value(oneValue), -2);
    // The builder stored the Int16 -2 sign-extended as FE FF FF FF. The Int32 reader therefore
    // still gets -2, and this one takes the low two bytes.
    EXPECT_EQ(readUInt16Value(oneValue), 0xFFFE);
    Capability fix = createOneValue<Fix32>(kCap, Fix32(-1.5f));
    // -1.5 is held as -2 plus 0x8000 / 65536, because the fraction is unsigned and counts upwards
    // from the whole part.
    EXPECT_EQ(readFix32Value(fix), Fix32(-2, 0x8000));
    // The current index is 1 and the default 0, so the second item is the one expected here and in
    // the string list below.
    Capability flags = createEnumerationFromList<Bool>(kCap, {Bool(false), Bool::fromRaw(9)}, 1, 0);
    EXPECT_EQ(readBoolValue(flags).raw(), 9);
    Capability names = createEnumerationFromList<Str255>(kCap, {Str255("first"), Str255("second")}, 1, 0);
    EXPECT_EQ(readStr255Value(names).str(), "second");
}

TEST_F(ContainerTest, ReadersStepEnumerationItemsByTheirOwnItemSize) {
    // ItemType UInt32, but read with the UInt16 reader: item 1 is the bytes at 14 + 2 * 1.
    Capability cap = sent(ConType::Enumeration, join({le16(TWTY_UINT32), le32(3), le32(1), le32(0),
                                                      le32(0x00020001), le32(0x00040003), le32(0x00060005)}));
    // The first item's bytes are 01 00 02 00, and offset 16 falls on 02 00. Stepping by the stated
    // four bytes would reach offset 18 and give 3.
    EXPECT_EQ(readUInt16Value(cap), 0x0002);
}

// The header states the length of an application's container (no manager tells a block's size):
// a header that states no possible container, or a value outside the stated length, is refused
// before anything beyond the header is read. Each container is sent exactly as long as its bytes, so
// a read past them would stop the test.
TEST_F(ContainerTest, ReadersNeverReadOutsideTheContainer) {
    struct Case {
        const char* name;
        ConType kind;
        Bytes bytes;
        std::function<void(Capability&)> read;
    };
    // The second case guards the offset arithmetic: in 32 bits, 14 + 4 * 0xFFFFFFFF wraps to 10,
    // which lies inside the 18-byte block, so a check of the wrapped offset alone would let it
    // pass. In the case of two-byte items the index is valid, but the stated length is 16 and an
    // Int32 at offset 14 would need 18.
    const Case cases[] = {
        {"CurrentIndex equal to NumItems", ConType::Enumeration,
         join({le16(TWTY_UINT16), le32(2), le32(2), le32(0), le16(1), le16(2)}),
         [](Capability& c) { readUInt16Value(c); }},
        {"CurrentIndex far beyond the list", ConType::Enumeration,
         join({le16(TWTY_INT32), le32(1), le32(0xFFFFFFFF), le32(0), le32(7)}),
         [](Capability& c) { readInt32Value(c); }},
        {"NumItems over the limit", ConType::Enumeration,
         join({le16(TWTY_INT32), le32(kMaxContainerItems + 1), le32(0), le32(0), le32(7)}),
         [](Capability& c) { readInt32Value(c); }},
        {"Enumeration of no item type", ConType::Enumeration,
         join({le16(13), le32(1), le32(0), le32(0), le32(7)}), [](Capability& c) { readInt32Value(c); }},
        {"OneValue of no item type", ConType::OneValue, join({le16(0x77), le32(7)}),
         [](Capability& c) { readInt32Value(c); }},
        {"Range of items wider than its fields", ConType::Range, join({le16(TWTY_STR32), zeros(20)}),
         [](Capability& c) { readInt32Value(c); }},
        {"two-byte items read as Int32 past the last one", ConType::Enumeration,
         join({le16(TWTY_UINT16), le32(1), le32(0), le32(0), le16(7)}),
         [](Capability& c) { readInt32Value(c); }},
        {"Str255 item index beyond the list", ConType::Enumeration,
         join({le16(TWTY_STR255), le32(1), le32(1), le32(0), zeros(256)}),
         [](Capability& c) { readStr255Value(c); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Capability cap = sent(c.kind, c.bytes);
        // The kinds are ones the readers accept, so DataException and not ContainerException is
        // the right answer to bad contents.
        EXPECT_THROW(c.read(cap), DataException);
    }
}

// Lengths as the TWAIN layouts state them, item sizes by item type.
TEST_F(ContainerTest, ContainerLengthIsWhatTheHeaderStates) {
    struct Case {
        const char* name;
        ConType kind;
        // Only the bytes a length depends on: the item type for OneValue and Range, type and count
        // for the others. containerLength must not read beyond these, as the vector ends there.
        Bytes header;
        std::uint64_t length;
    };
    // A OneValue takes 2 bytes plus the item size, but at least four value bytes, so UInt8 gives 6
    // and Frame 2 + 16 = 18. A Range is 2 + 5 * 4 = 22 even for a two-byte Bool. Three UInt16 in
    // an Enumeration give 14 + 3 * 2 = 20, and two Str32 in an Array 6 + 2 * 34 = 74.
    const Case cases[] = {
        {"OneValue of UInt8", ConType::OneValue, le16(TWTY_UINT8), 6},
        {"OneValue of Fix32", ConType::OneValue, le16(TWTY_FIX32), 6},
        {"OneValue of Frame", ConType::OneValue, le16(TWTY_FRAME), 18},
        {"OneValue of Str32", ConType::OneValue, le16(TWTY_STR32), 36},
        {"OneValue of Str255", ConType::OneValue, le16(TWTY_STR255), 258},
        {"Range of Bool", ConType::Range, le16(TWTY_BOOL), 22},
        {"Enumeration of 3 UInt16", ConType::Enumeration, join({le16(TWTY_UINT16), le32(3)}), 20},
        {"Enumeration of no items", ConType::Enumeration, join({le16(TWTY_FIX32), le32(0)}), 14},
        {"Array of 2 Str32", ConType::Array, join({le16(TWTY_STR32), le32(2)}), 74},
        {"Array of 4 Str128", ConType::Array, join({le16(TWTY_STR128), le32(4)}), 6 + 4 * 130},
        {"Array of the most items", ConType::Array, join({le16(TWTY_UINT8), le32(kMaxContainerItems)}),
         6 + std::uint64_t(kMaxContainerItems)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(containerLength(c.kind, c.header.data()), c.length);
    }
    const Bytes oneValue = le16(TWTY_INT32);
    // The header is good here, so the kind alone causes the refusal; in the next line the kind is
    // good and the header is missing.
    EXPECT_THROW(containerLength(ConType::DontCare, oneValue.data()), ContainerException);
    EXPECT_THROW(containerLength(ConType::OneValue, nullptr), DataException);
}

TEST_F(ContainerTest, AShortContainerStillGivesTheNarrowValueItHolds) {
    // The client's transfer-count container: ItemType Int16 and the 16-bit value, 4 bytes.
    Capability cap = sent(ConType::OneValue, join({le16(TWTY_INT16), le16(std::uint16_t(-1))}));
    // By its header a OneValue of Int16 has 6 bytes, but this block ends after 4. The reader must
    // fetch just the two bytes at offset 2; copying the stated length would run past the block.
    EXPECT_EQ(readInt16Value(cap), -1);
}

TEST_F(ContainerTest, Str255ReaderCopiesOnlyTheContainersStatedBytesAndEndsInANul) {
    // A OneValue of Str32 states 36 bytes: its 34 string bytes are read, nothing after them.
    Capability shortText =
        sent(ConType::OneValue, join({le16(TWTY_STR32), Bytes{'h', 'i', '!', '!'}, zeros(30)}));
    EXPECT_EQ(readStr255Value(shortText).str(), "hi!!");
    // The field has no NUL of its own, so the reader has to stop after 34 characters and add one.
    Capability unterminatedStr32 = sent(ConType::OneValue, join({le16(TWTY_STR32), Bytes(34, 'y')}));
    EXPECT_EQ(readStr255Value(unterminatedStr32).str(), std::string(34, 'y'));
    // All 256 bytes are text, one more than a Str255 can hold beside its NUL. The first 255 stay
    // and the last gives way to the terminator.
    Capability unterminated = sent(ConType::OneValue, join({le16(TWTY_STR255), Bytes(256, 'x')}));
    const Str255 value = readStr255Value(unterminated);
    EXPECT_EQ(value.size(), 255u);
    EXPECT_EQ(value.data()[255], '\0');
}

} // namespace
