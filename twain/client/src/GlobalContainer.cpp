/*
 * Builds and reads capability containers as raw bytes: a 16-bit item type first, then the item, or
 * for an array a 32-bit count and the items. The builders rely on allocate returning zeroed
 * memory, since they copy texts without a terminator. The readers check block size and item type
 * before they touch the item, and answer nothing when either is wrong. Both sides reach the bytes
 * through LockedBlock, which holds the lock for one scope.
 */
#include "GlobalContainer.h"

#include "globalmem.h"

#include <cstring>

namespace vl::twain {

namespace {

constexpr std::size_t kOneValueSize = sizeof(TW_ONEVALUE);                      // 6
constexpr std::size_t kStr255ValueSize = sizeof(TW_UINT16) + sizeof(TW_STR255); // 258
constexpr std::size_t kArrayHeaderSize = offsetof(TW_ARRAY, ItemList);          // 6
constexpr std::size_t kStr32PairSize = kArrayHeaderSize + 2 * sizeof(TW_STR32); // 74

// Holds only for packed records. With natural alignment the array header would take 8 bytes
// instead of 6, and the pair 8 + 68 = 76.
static_assert(kStr255ValueSize == 258 && kStr32PairSize == 74, "container sizes");

// Locks a block for the scope and knows how many bytes it holds.
class LockedBlock {
public:
    explicit LockedBlock(TW_HANDLE handle)
        : handle_(handle), bytes_(static_cast<unsigned char*>(gmem::lock(handle))),
          size_(bytes_ ? gmem::size(handle) : 0) {}
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;
    // Unlocks through its own copy of the handle, so it still works after the owning container has
    // been moved to the caller.
    ~LockedBlock() {
        if (bytes_) gmem::unlock(handle_);
    }
    unsigned char* bytes() const { return bytes_; }
    std::uint64_t size() const { return size_; }

private:
    // The order of these members matters: they are initialised as declared, and size_ depends on
    // bytes_.
    TW_HANDLE handle_;
    unsigned char* bytes_;
    std::uint64_t size_;
};

// Copied instead of read through a cast, so the block needs no alignment; at least two bytes must
// be there.
TW_UINT16 itemTypeOf(const unsigned char* bytes) {
    TW_UINT16 type;
    std::memcpy(&type, bytes, sizeof(type));
    return type;
}

// The total must cover two bytes of type plus itemSize. A 16-bit value fills 4 of its 6 bytes and
// the last two stay zero.
GlobalContainer makeOneValue(TW_UINT16 itemType, const void* item, std::size_t itemSize, std::size_t total) {
    GlobalContainer container = GlobalContainer::allocate(total);
    if (!container) return container;
    LockedBlock block(container.get());
    std::memcpy(block.bytes(), &itemType, sizeof(itemType));
    std::memcpy(block.bytes() + sizeof(itemType), item, itemSize);
    return container;
}

} // namespace

GlobalContainer::~GlobalContainer() {
    if (handle_) gmem::free(handle_);
}

GlobalContainer GlobalContainer::allocate(std::size_t size) {
    return GlobalContainer(gmem::alloc(size, gmem::ZeroInit));
}

GlobalContainer makeInt16Value(TW_INT16 value) {
    return makeOneValue(TWTY_INT16, &value, sizeof(value), kOneValueSize);
}

GlobalContainer makeInt32Value(TW_INT32 value) {
    return makeOneValue(TWTY_INT32, &value, sizeof(value), kOneValueSize);
}

GlobalContainer makeStr255Value(const char* text) {
    const std::size_t length = std::strlen(text);
    // A text of 255 bytes ends at byte 257 of 258, so one zero byte is left to terminate it.
    if (length >= sizeof(TW_STR255)) return GlobalContainer();
    return makeOneValue(TWTY_STR255, text, length, kStr255ValueSize);
}

GlobalContainer makeStr32Pair(const char* first, const char* second) {
    const std::size_t firstLength = std::strlen(first);
    const std::size_t secondLength = std::strlen(second);
    if (firstLength >= sizeof(TW_STR32) || secondLength >= sizeof(TW_STR32)) return GlobalContainer();
    GlobalContainer container = GlobalContainer::allocate(kStr32PairSize);
    if (!container) return container;
    LockedBlock block(container.get());
    const TW_UINT16 itemType = TWTY_STR32;
    const TW_UINT32 count = 2;
    std::memcpy(block.bytes(), &itemType, sizeof(itemType));
    std::memcpy(block.bytes() + sizeof(itemType), &count, sizeof(count));
    std::memcpy(block.bytes() + kArrayHeaderSize, first, firstLength);
    // The second item starts at 6 + 34 = 40, however short the first text is.
    std::memcpy(block.bytes() + kArrayHeaderSize + sizeof(TW_STR32), second, secondLength);
    return container;
}

std::optional<std::int32_t> readIntegerValue(TW_HANDLE container) {
    LockedBlock block(container);
    // Asks for the full 6 bytes whatever the type, so even the 32-bit read below stays inside the
    // block.
    if (!block.bytes() || block.size() < kOneValueSize) return std::nullopt;
    const unsigned char* item = block.bytes() + sizeof(TW_UINT16);
    switch (itemTypeOf(block.bytes())) {
    case TWTY_INT8:
        // The signed cast keeps the sign: a byte of 0xFF gives -1, not 255.
        return static_cast<std::int8_t>(item[0]);
    case TWTY_INT16: {
        std::int16_t value;
        std::memcpy(&value, item, sizeof(value));
        return value;
    }
    case TWTY_INT32: {
        std::int32_t value;
        std::memcpy(&value, item, sizeof(value));
        return value;
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::string> readStr255Value(TW_HANDLE container) {
    LockedBlock block(container);
    if (!block.bytes() || block.size() < sizeof(TW_UINT16) + 1) return std::nullopt;
    if (itemTypeOf(block.bytes()) != TWTY_STR255) return std::nullopt;
    const char* text = reinterpret_cast<const char*>(block.bytes() + sizeof(TW_UINT16));
    const std::uint64_t room = block.size() - sizeof(TW_UINT16);
    // The smaller of item and block: a 258-byte block gives 256, a 12-byte block gives 10. The
    // text may fill this room without a terminator.
    const std::size_t limit = static_cast<std::size_t>(room < sizeof(TW_STR255) ? room : sizeof(TW_STR255));
    std::size_t length = 0;
    while (length < limit && text[length] != '\0')
        ++length;
    return std::string(text, length);
}

} // namespace vl::twain
