// Capability containers in global memory: an owner for a handle, the containers the library builds
// (each as long as its whole record) and bounded readers for the ones a source answers with.
#pragma once

#include "twain_protocol.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vl::twain {

// Owns one global memory block and frees it when it goes.
class GlobalContainer {
public:
    GlobalContainer() = default;
    explicit GlobalContainer(TW_HANDLE handle) : handle_(handle) {}
    GlobalContainer(const GlobalContainer&) = delete;
    GlobalContainer& operator=(const GlobalContainer&) = delete;
    GlobalContainer(GlobalContainer&& other) noexcept : handle_(other.release()) {}
    ~GlobalContainer();

    // A zeroed block of `size` bytes; an empty owner when memory is short.
    static GlobalContainer allocate(std::size_t size);

    TW_HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    TW_HANDLE release() {
        TW_HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }

private:
    TW_HANDLE handle_ = nullptr;
};

// A TW_ONEVALUE (6 bytes) holding a 16-bit signed value.
GlobalContainer makeInt16Value(TW_INT16 value);
// A TW_ONEVALUE (6 bytes) holding a 32-bit signed value.
GlobalContainer makeInt32Value(TW_INT32 value);
// A TW_ONEVALUE of TWTY_STR255 (258 bytes) holding `text`, which must be shorter than 256 bytes.
GlobalContainer makeStr255Value(const char* text);
// A TW_ARRAY of two TWTY_STR32 items (74 bytes); each text must be shorter than 34 bytes.
GlobalContainer makeStr32Pair(const char* first, const char* second);

// The value of a TW_ONEVALUE of TWTY_INT8, TWTY_INT16 or TWTY_INT32, sign-extended; nothing for
// another item type or a block too short for its record.
std::optional<std::int32_t> readIntegerValue(TW_HANDLE container);
// The text of a TW_ONEVALUE of TWTY_STR255, read no further than the item and the block; nothing
// for another item type or a block too short for its record.
std::optional<std::string> readStr255Value(TW_HANDLE container);

// Length of a fixed-size text field, which need not hold a terminator.
template <std::size_t N>
std::size_t fieldLength(const char (&field)[N]) {
    std::size_t length = 0;
    while (length < N && field[length] != '\0')
        ++length;
    return length;
}

template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
    return std::string(field, fieldLength(field));
}

} // namespace vl::twain
