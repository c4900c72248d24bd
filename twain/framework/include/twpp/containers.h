// Capability containers: builders that allocate and fill a new container and return it inside a
// Capability, lock operations that give access to a container of a required kind, and readers that
// return the current value from whatever supported container the application sent.
//
// Formats (2-byte packing, little-endian, exact sizes): OneValue {ItemType u16, Item 4 bytes or a
// 256-byte Str255}; Enumeration {ItemType u16, NumItems u32, CurrentIndex u32, DefaultIndex u32,
// items}; Range {ItemType u16, Min, Max, Step, Default, Current: u32 each}; Array {ItemType u16,
// NumItems u32, items}.
#pragma once

#include "twpp/exceptions.h"
#include "twpp/memory.h"
#include "twpp/types.h"

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace Twpp {

constexpr std::uint32_t kOneValueHeader = 2;
constexpr std::uint32_t kEnumerationHeader = 14;
constexpr std::uint32_t kArrayHeader = 6;
constexpr std::uint32_t kRangeSize = 22;
// Most items an application's Enumeration or Array may state; more is no container of a capability.
constexpr std::uint32_t kMaxContainerItems = 1u << 16;
// Capability of the UInt32 enumeration builders that carry a fixed id.
constexpr CapType kUInt32EnumerationCap = CapType(0x8104);

namespace detail {

template <class T>
struct ItemTraits;
template <>
struct ItemTraits<Int16> {
    static constexpr Type type = Type::Int16;
};
template <>
struct ItemTraits<UInt16> {
    static constexpr Type type = Type::UInt16;
};
template <>
struct ItemTraits<Int32> {
    static constexpr Type type = Type::Int32;
};
template <>
struct ItemTraits<UInt32> {
    static constexpr Type type = Type::UInt32;
};
template <>
struct ItemTraits<Bool> {
    static constexpr Type type = Type::Bool;
};
template <>
struct ItemTraits<Fix32> {
    static constexpr Type type = Type::Fix32;
};
template <>
struct ItemTraits<Str255> {
    static constexpr Type type = Type::Str255;
};

template <class T, class... Allowed>
constexpr bool isOneOf = (std::is_same_v<T, Allowed> || ...);

// The 4-byte Item of a OneValue or a Range field: narrower values widened as the protocol does.
std::uint32_t widenItem(Int16 value);
std::uint32_t widenItem(UInt16 value);
std::uint32_t widenItem(Int32 value);
std::uint32_t widenItem(UInt32 value);
std::uint32_t widenItem(Bool value);
std::uint32_t widenItem(Fix32 value);

Capability createOneValueItem(CapType cap, Type type, std::uint32_t item);
Capability createOneValueStr255(CapType cap, const Str255& value);
Capability createEnumeration(CapType cap, Type type, std::uint32_t count, std::uint32_t current,
                             std::uint32_t defaultIndex);
Capability createRange(CapType cap, Type type, std::uint32_t min, std::uint32_t max, std::uint32_t step,
                       std::uint32_t current, std::uint32_t defaultValue);
void writeEnumerationItems(Capability& cap, const void* items, std::size_t bytes);

template <auto Cap>
constexpr CapType capOf() {
    return CapType(static_cast<std::uint16_t>(Cap));
}

} // namespace detail

// OneValue of Int16, UInt16, Int32, UInt32, Bool, Fix32 or Str255 (a 258-byte container).
template <class T>
Capability createOneValue(CapType cap, T value) {
    static_assert(detail::isOneOf<T, Int16, UInt16, Int32, UInt32, Bool, Fix32, Str255>, "no OneValue of T");
    if constexpr (std::is_same_v<T, Str255>)
        return detail::createOneValueStr255(cap, value);
    else
        return detail::createOneValueItem(cap, detail::ItemTraits<T>::type, detail::widenItem(value));
}

// UInt16 OneValue of a capability whose id the builder fixes (createOneValue<CapType::IXferMech>(v)).
template <auto Cap>
Capability createOneValue(UInt16 value) {
    return createOneValue<UInt16>(detail::capOf<Cap>(), value);
}

// Enumeration header for `count` items; the items are written by the caller through lockEnumeration.
template <class T>
Capability createEnumeration(CapType cap, std::uint32_t count, std::uint32_t current,
                             std::uint32_t defaultIndex) {
    static_assert(detail::isOneOf<T, UInt16, Bool, Int32, Fix32, Str255>, "no Enumeration of T");
    return detail::createEnumeration(cap, detail::ItemTraits<T>::type, count, current, defaultIndex);
}

// UInt16 Enumeration with both indexes 0; UInt32 Enumeration with the fixed capability id 0x8104.
template <class T>
Capability createEnumeration(CapType cap, std::uint32_t count) {
    static_assert(std::is_same_v<T, UInt16>, "the short form builds UInt16 enumerations");
    return detail::createEnumeration(cap, Type::UInt16, count, 0, 0);
}
template <class T>
Capability createEnumeration(std::uint32_t count, std::uint32_t current, std::uint32_t defaultIndex) {
    static_assert(std::is_same_v<T, UInt32>, "the fixed-id form builds UInt32 enumerations");
    return detail::createEnumeration(kUInt32EnumerationCap, Type::UInt32, count, current, defaultIndex);
}

// UInt16 Enumeration of a capability whose id the builder fixes; DefaultIndex 0.
template <auto Cap>
Capability createEnumeration(std::uint32_t count, std::uint32_t current) {
    return detail::createEnumeration(detail::capOf<Cap>(), Type::UInt16, count, current, 0);
}

// Enumeration of the given values in order; the list is consumed.
template <class T>
Capability createEnumerationFromList(CapType cap, std::vector<T> values, std::uint32_t current,
                                     std::uint32_t defaultIndex) {
    static_assert(detail::isOneOf<T, Bool, UInt16, Int32, Fix32, Str255>, "no Enumeration of T");
    const std::vector<T> items = std::move(values);
    Capability result = detail::createEnumeration(
        cap, detail::ItemTraits<T>::type, static_cast<std::uint32_t>(items.size()), current, defaultIndex);
    detail::writeEnumerationItems(result, items.data(), items.size() * sizeof(T));
    return result;
}
template <class T>
Capability createEnumerationFromList(std::vector<T> values, std::uint32_t current,
                                     std::uint32_t defaultIndex) {
    static_assert(std::is_same_v<T, UInt32>, "the fixed-id form builds UInt32 enumerations");
    const std::vector<T> items = std::move(values);
    Capability result = detail::createEnumeration(
        kUInt32EnumerationCap, Type::UInt32, static_cast<std::uint32_t>(items.size()), current, defaultIndex);
    detail::writeEnumerationItems(result, items.data(), items.size() * sizeof(T));
    return result;
}

// Range of Int32 or Fix32. Parameters in the order min, max, step, current, default; the container
// holds DefaultValue at offset 14 and CurrentValue at offset 18.
template <class T>
Capability createRange(CapType cap, T min, T max, T step, T current, T defaultValue) {
    static_assert(detail::isOneOf<T, Int32, Fix32>, "no Range of T");
    return detail::createRange(cap, detail::ItemTraits<T>::type, detail::widenItem(min),
                               detail::widenItem(max), detail::widenItem(step), detail::widenItem(current),
                               detail::widenItem(defaultValue));
}

// Array of `count` items of the type; the items are written by the caller through lockArray.
Capability createArray(CapType cap, Type itemType, std::uint32_t count);
// UInt16 Array of a capability whose id the builder fixes (createArray<CapType::ISupportedExtImageInfo>).
template <auto Cap>
Capability createArray(std::uint32_t count) {
    return createArray(detail::capOf<Cap>(), Type::UInt16, count);
}

// Bytes of one item of a TWAIN item type; 0 for a value that is no item type.
std::uint32_t itemSizeOf(std::uint16_t itemType);
// Length in bytes of a locked container of the kind, as its header states it (no manager tells the
// size of a block). Throws DataException for an item type of no known size, a count over
// kMaxContainerItems or a Range of items wider than its fields; ContainerException for a kind that
// is no container.
std::uint64_t containerLength(ConType kind, const void* container);

// Lock operations: a null container throws DataException, another kind ContainerException (the
// handle is tested first). The lock lasts as long as the returned LockedData.
LockedData lockOneValue(Capability& cap);
LockedData lockEnumeration(Capability& cap);
LockedData lockRange(Capability& cap);
LockedData lockArray(Capability& cap);

// Readers of the current value: the Item of a OneValue, the item at CurrentIndex of an Enumeration
// (stepped by the reader's own item size) or, where accepted, the CurrentValue of a Range. A kind the
// reader does not take throws ContainerException; a null container, a header that states no possible
// container, a CurrentIndex outside the list or a container whose stated length is too short for the
// value throws DataException. The ItemType is not compared with the reader's type.
Bool readBoolValue(Capability& cap);
UInt8 readUInt8Value(Capability& cap);
Int16 readInt16Value(Capability& cap);
UInt16 readUInt16Value(Capability& cap);
UInt16 readUInt16ConstantValue(Capability& cap);
Int32 readInt32Value(Capability& cap);
Int32 readInt32ConstantValue(Capability& cap);
Fix32 readFix32Value(Capability& cap);
// Copies at most 256 bytes, never more than the container states; the result always ends in a NUL.
Str255 readStr255Value(Capability& cap);

} // namespace Twpp
