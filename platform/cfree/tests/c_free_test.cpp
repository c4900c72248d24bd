// The owner of C handles: which function frees a handle, and how it is handed over.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "c_free.h"

namespace {

struct Handle {
    int id = 0;
};

// What the free functions below last saw, as a C library's would.
Handle* freedByValue = nullptr;
Handle* freedByAddress = nullptr;
Handle** addressHandedOver = nullptr;
int freeCount = 0;

void closeHandle(Handle* handle) {
    freedByValue = handle;
    ++freeCount;
}

// Frees through the caller's pointer and nulls it, as the free functions that take an address do.
void destroyHandle(Handle** handle) {
    addressHandedOver = handle;
    freedByAddress = *handle;
    *handle = nullptr;
    ++freeCount;
}

void* freedBytes = nullptr;
void freeBytes(void* bytes) {
    freedBytes = bytes;
    std::free(bytes);
}

class CFreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        freedByValue = freedByAddress = nullptr;
        addressHandedOver = nullptr;
        freedBytes = nullptr;
        freeCount = 0;
    }
};

TEST_F(CFreeTest, HandsTheHandleToAFunctionThatTakesIt) {
    Handle handle;
    { vl::CPtr<Handle, closeHandle> owner(&handle); }
    EXPECT_EQ(freedByValue, &handle);
    EXPECT_EQ(freeCount, 1);
}

TEST_F(CFreeTest, HandsTheAddressOfTheHandleToAFunctionThatTakesAnAddress) {
    Handle handle;
    { vl::CPtr<Handle, destroyHandle> owner(&handle); }
    EXPECT_EQ(freedByAddress, &handle);
    EXPECT_NE(addressHandedOver, nullptr);
    EXPECT_EQ(freeCount, 1);
}

// A function of void* would also take the handle's address; it must be given the handle itself.
TEST_F(CFreeTest, HandsTheBytesThemselvesToAFreeOfVoidPointers) {
    char* bytes = static_cast<char*>(std::malloc(8));
    ASSERT_NE(bytes, nullptr);
    std::strcpy(bytes, "bytes");
    // Compared as an address: the pointer itself may not be read once freed.
    const auto address = reinterpret_cast<std::uintptr_t>(bytes);
    { vl::CPtr<char, freeBytes> owner(bytes); }
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(freedBytes), address);
}

TEST(FilePtr, ClosesTheStreamSoWhatWasWrittenIsInTheFile) {
    const std::string path =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/c_free_stream.txt";
    {
        vl::FilePtr file(std::fopen(path.c_str(), "wb"));
        ASSERT_TRUE(file);
        std::fputs("written", file.get());
    }
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "written");
    std::remove(path.c_str());
}

} // namespace
