/*
 * Builds TWAIN capability containers in the manager's memory and reads current values back out of
 * them. The builders work out a size and pass it to buildContainer, which allocates, locks and
 * zeroes the block before the header fields are written; enumeration items follow later through
 * writeEnumerationItems. The readers check the container kind, lock the block and let
 * locateCurrent find the value within the length that containerLength derives from the header. A
 * wrong kind raises ContainerException, contents that do not add up raise DataException, and
 * failed memory calls raise std::bad_alloc.
 */
#include "twpp/containers.h"

#include <algorithm>
#include <cstring>

namespace Twpp {
namespace {

// Copies bytes because container fields need not be aligned for T. The width written is that of T,
// so an argument of the wrong integer type would spill into the next field or leave part of this
// one unwritten.
template <class T>
void put(std::uint8_t* bytes, std::size_t offset, T value) {
    std::memcpy(bytes + offset, &value, sizeof value);
}

template <class T>
T get(const std::uint8_t* bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// Allocates an exactly sized container and hands it to `fill` locked, zeroed first: the manager's
// memory may come as it was left, and the items a builder leaves for its caller start empty.
template <class Fill>
Capability buildContainer(CapType cap, ConType kind, std::uint64_t size, Fill fill) {
    // The allocator takes a 32-bit size. Without this test 0x40000000 four-byte items would wrap
    // to a block holding just the header.
    if (size > UINT32_MAX) throw std::bad_alloc();
    Capability result(cap, kind, memAllocate(static_cast<std::uint32_t>(size)));
    // The lock keeps its own copy of the handle, so the unlock at the end still reaches the block
    // after result has been moved out to the caller.
    LockedData locked(result.container());
    std::memset(locked.bytes(), 0, static_cast<std::size_t>(size));
    fill(locked.bytes());
    return result;
}

// The null test comes first because LockedData accepts a null handle and would then give the
// caller no bytes to work on. The returned lock has to end before the capability frees or replaces
// its container.
LockedData lockKind(Capability& cap, ConType kind) {
    if (!cap.container()) throw DataException();
    if (cap.conType() != kind) throw ContainerException();
    return LockedData(cap.container());
}

// Decides whether a Range may supply the value: its CurrentValue serves the plain numeric readers,
// while the boolean, string and constant readers refuse the kind.
enum class RangeUse { Accepted, Refused };

struct ItemLocation {
    std::size_t offset = 0;
    std::size_t available = 0; // bytes of the container from offset on
};

// Where the current value lies, for an item of `itemSize` bytes, inside the container's stated length.
ItemLocation locateCurrent(const LockedData& locked, ConType kind, std::uint32_t itemSize) {
    // Also rejects an unknown item type or an excessive item count before any offset is computed.
    const std::uint64_t length = containerLength(kind, locked.bytes());
    std::uint64_t offset = 0;
    switch (kind) {
    case ConType::OneValue:
        offset = kOneValueHeader;
        break;
    case ConType::Range:
        offset = offsetof(TW_RANGE, CurrentValue);
        break;
    case ConType::Enumeration: {
        const auto numItems = get<std::uint32_t>(locked.bytes(), offsetof(TW_ENUMERATION, NumItems));
        const auto current = get<std::uint32_t>(locked.bytes(), offsetof(TW_ENUMERATION, CurrentIndex));
        // An empty enumeration fails here too, since even index 0 is not below a count of 0.
        if (current >= numItems) throw DataException();
        // Computed in 64 bits so that a large index cannot wrap: index 2 with 2-byte items lies 4
        // bytes behind the header.
        offset = kEnumerationHeader + std::uint64_t(current) * itemSize;
        break;
    }
    default:
        throw ContainerException();
    }
    // Keeps the unsigned subtraction below from wrapping to a huge byte count. Three 2-byte items
    // end at header + 6, so index 1 read with 256-byte items, at header + 256, is refused.
    if (offset > length) throw DataException();
    return ItemLocation{static_cast<std::size_t>(offset), static_cast<std::size_t>(length - offset)};
}

// Arrays have no current value and are refused along with unknown kinds. The kind is judged before
// the handle, so an empty capability of a refused kind reports ContainerException.
void checkKind(const Capability& cap, RangeUse range) {
    switch (cap.conType()) {
    case ConType::OneValue:
    case ConType::Enumeration:
        break;
    case ConType::Range:
        if (range == RangeUse::Refused) throw ContainerException();
        break;
    default:
        throw ContainerException();
    }
    if (!cap.container()) throw DataException();
}

// Copies the current value's first sizeof(T) bytes (the low bytes of a wider field).
template <class T>
T readCurrent(Capability& cap, RangeUse range) {
    checkKind(cap, range);
    LockedData locked(cap.container());
    const ItemLocation at = locateCurrent(locked, cap.conType(), sizeof(T));
    // The value must lie wholly inside the container: an enumeration with a single 2-byte item
    // cannot supply a 4-byte Fix32.
    if (at.available < sizeof(T)) throw DataException();
    return get<T>(locked.bytes(), at.offset);
}

} // namespace

namespace detail {

// Sign-extends, so -1 becomes 0xFFFFFFFF and reads as -1 whether a reader takes 16 or 32 bits of
// the field.
std::uint32_t widenItem(Int16 value) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}
std::uint32_t widenItem(UInt16 value) {
    return value;
}
std::uint32_t widenItem(Int32 value) {
    return static_cast<std::uint32_t>(value);
}
std::uint32_t widenItem(UInt32 value) {
    return value;
}
// Normalizes the boolean: a raw value of 5 is stored as 1.
std::uint32_t widenItem(Bool value) {
    return value ? 1u : 0u;
}
// Keeps the record's bytes instead of converting the number. On a little-endian machine 1.5, Whole
// 1 and Frac 32768, becomes 0x80000001.
std::uint32_t widenItem(Fix32 value) {
    std::uint32_t item;
    std::memcpy(&item, &value, sizeof item);
    return item;
}

// For types of at most four bytes, already widened by widenItem. containerLength counts a wider
// item at its full size, which this single 32-bit field could not hold.
Capability createOneValueItem(CapType cap, Type type, std::uint32_t item) {
    return buildContainer(cap, ConType::OneValue, sizeof(TW_ONEVALUE), [&](std::uint8_t* bytes) {
        put(bytes, 0, static_cast<std::uint16_t>(type));
        put(bytes, kOneValueHeader, item);
    });
}

Capability createOneValueStr255(CapType cap, const Str255& value) {
    return buildContainer(cap, ConType::OneValue, kOneValueHeader + sizeof(Str255), [&](std::uint8_t* bytes) {
        put(bytes, 0, static_cast<std::uint16_t>(Type::Str255));
        std::memcpy(bytes + kOneValueHeader, value.data(), sizeof(Str255));
    });
}

// Leaves the items zeroed for writeEnumerationItems to fill. The indices are stored as given; a
// current index at or past count makes the later read throw. typeSize rejects a bad type before
// anything is allocated.
Capability createEnumeration(CapType cap, Type type, std::uint32_t count, std::uint32_t current,
                             std::uint32_t defaultIndex) {
    const std::uint64_t size = kEnumerationHeader + std::uint64_t(count) * typeSize(type);
    return buildContainer(cap, ConType::Enumeration, size, [&](std::uint8_t* bytes) {
        put(bytes, offsetof(TW_ENUMERATION, ItemType), static_cast<std::uint16_t>(type));
        put(bytes, offsetof(TW_ENUMERATION, NumItems), count);
        put(bytes, offsetof(TW_ENUMERATION, CurrentIndex), current);
        put(bytes, offsetof(TW_ENUMERATION, DefaultIndex), defaultIndex);
    });
}

// All five values are items widened to 32 bits. Note that current comes before defaultValue in the
// parameters, while the order of min and max is not checked.
Capability createRange(CapType cap, Type type, std::uint32_t min, std::uint32_t max, std::uint32_t step,
                       std::uint32_t current, std::uint32_t defaultValue) {
    return buildContainer(cap, ConType::Range, kRangeSize, [&](std::uint8_t* bytes) {
        put(bytes, offsetof(TW_RANGE, ItemType), static_cast<std::uint16_t>(type));
        put(bytes, offsetof(TW_RANGE, MinValue), min);
        put(bytes, offsetof(TW_RANGE, MaxValue), max);
        put(bytes, offsetof(TW_RANGE, StepSize), step);
        put(bytes, offsetof(TW_RANGE, DefaultValue), defaultValue);
        put(bytes, offsetof(TW_RANGE, CurrentValue), current);
    });
}

// Copies items packed exactly as the container stores them. Fewer bytes than the container holds
// are accepted and leave the remaining items untouched; zero bytes return before the capability is
// even looked at.
void writeEnumerationItems(Capability& cap, const void* items, std::size_t bytes) {
    if (bytes == 0) return;
    LockedData locked = lockEnumeration(cap);
    // The limit comes from the item count and type in the header, so these must have been written
    // first.
    if (kEnumerationHeader + std::uint64_t(bytes) > containerLength(ConType::Enumeration, locked.bytes()))
        throw DataException();
    std::memcpy(locked.bytes() + kEnumerationHeader, items, bytes);
}

} // namespace detail

// Takes the raw 16-bit code because it may come straight from a container. An unknown code gives
// 0, which containerLength turns into a DataException; a handle is as wide as a pointer.
std::uint32_t itemSizeOf(std::uint16_t itemType) {
    switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8:
        return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL:
        return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32:
        return 4;
    case TWTY_FRAME:
        return sizeof(TW_FRAME);
    case TWTY_STR32:
        return sizeof(TW_STR32);
    case TWTY_STR64:
        return sizeof(TW_STR64);
    case TWTY_STR128:
        return sizeof(TW_STR128);
    case TWTY_STR255:
        return sizeof(TW_STR255);
    case TWTY_HANDLE:
        return sizeof(TW_HANDLE);
    default:
        return 0;
    }
}

std::uint64_t containerLength(ConType kind, const void* container) {
    if (!container) throw DataException();
    const auto* bytes = static_cast<const std::uint8_t*>(container);
    // The item type is the first field of every container kind, so it can be read before kind is
    // examined.
    const std::uint32_t itemSize = itemSizeOf(get<std::uint16_t>(bytes, 0));
    if (itemSize == 0) throw DataException();
    switch (kind) {
    case ConType::OneValue:
        // The Item field holds any value up to 32 bits; a wider item (a string, a frame) fills it and more.
        return kOneValueHeader + std::max<std::uint64_t>(sizeof(TW_UINT32), itemSize);
    case ConType::Range:
        // Every field is 32 bits wide: an item that does not fit is no Range.
        if (itemSize > sizeof(TW_UINT32)) throw DataException();
        return kRangeSize;
    case ConType::Enumeration:
    case ConType::Array: {
        // Enumeration and Array both begin with ItemType and NumItems, which lets the array's
        // offset serve for the two.
        const auto count = get<std::uint32_t>(bytes, offsetof(TW_ARRAY, NumItems));
        if (count > kMaxContainerItems) throw DataException();
        const std::uint64_t header = kind == ConType::Enumeration ? kEnumerationHeader : kArrayHeader;
        return header + std::uint64_t(count) * itemSize;
    }
    default:
        throw ContainerException();
    }
}

// The items start as zeros, and the caller fills them through lockArray.
Capability createArray(CapType cap, Type itemType, std::uint32_t count) {
    const std::uint64_t size = kArrayHeader + std::uint64_t(count) * typeSize(itemType);
    return buildContainer(cap, ConType::Array, size, [&](std::uint8_t* bytes) {
        put(bytes, offsetof(TW_ARRAY, ItemType), static_cast<std::uint16_t>(itemType));
        put(bytes, offsetof(TW_ARRAY, NumItems), count);
    });
}

LockedData lockOneValue(Capability& cap) {
    return lockKind(cap, ConType::OneValue);
}
LockedData lockEnumeration(Capability& cap) {
    return lockKind(cap, ConType::Enumeration);
}
LockedData lockRange(Capability& cap) {
    return lockKind(cap, ConType::Range);
}
LockedData lockArray(Capability& cap) {
    return lockKind(cap, ConType::Array);
}

// The raw 16 bits are kept, so a stored value other than 0 or 1 still counts as true.
Bool readBoolValue(Capability& cap) {
    return Bool::fromRaw(readCurrent<std::uint16_t>(cap, RangeUse::Refused));
}
UInt8 readUInt8Value(Capability& cap) {
    return readCurrent<UInt8>(cap, RangeUse::Accepted);
}
Int16 readInt16Value(Capability& cap) {
    return readCurrent<Int16>(cap, RangeUse::Accepted);
}
UInt16 readUInt16Value(Capability& cap) {
    return readCurrent<UInt16>(cap, RangeUse::Accepted);
}
UInt16 readUInt16ConstantValue(Capability& cap) {
    return readCurrent<UInt16>(cap, RangeUse::Refused);
}
Int32 readInt32Value(Capability& cap) {
    return readCurrent<Int32>(cap, RangeUse::Accepted);
}
Int32 readInt32ConstantValue(Capability& cap) {
    return readCurrent<Int32>(cap, RangeUse::Refused);
}
Fix32 readFix32Value(Capability& cap) {
    return readCurrent<Fix32>(cap, RangeUse::Accepted);
}

// Accepts shorter string fields as well: a OneValue holding a Str32 offers 34 bytes, and the rest
// of the result stays zero from its construction.
Str255 readStr255Value(Capability& cap) {
    checkKind(cap, RangeUse::Refused);
    LockedData locked(cap.container());
    const ItemLocation at = locateCurrent(locked, cap.conType(), sizeof(Str255));
    Str255 value;
    const std::size_t count = at.available < sizeof(Str255) ? at.available : sizeof(Str255);
    std::memcpy(value.data(), locked.bytes() + at.offset, count);
    // Index 255 is the last byte of the 256-byte array, so a field filled to the end without a NUL
    // still yields a terminated string.
    value.data()[Str255::capacity] = '\0';
    return value;
}

} // namespace Twpp
