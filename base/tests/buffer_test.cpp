/*
 * Tests the buffer handles of the C interface: who owns the bytes, what size is reported and which
 * arguments are refused. The main test changes the source array after creating a copying buffer
 * and an overlaying one, then reads both back through the getters to tell them apart. Each test
 * destroys the handles it creates.
 */
#include "VLBase.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Buffer, OwnedBuffersCopyWhileBuffersWithDataLayOverTheCallersBytes) {
    char source[] = "page data";
    // sizeof counts the terminating zero, so size is 10 and the buffers can be compared as C
    // strings.
    const uint32_t size = sizeof source;

    VLBuffer copied = nullptr;
    ASSERT_EQ(VLBase_CreateBufferFromData(source, size, &copied), VL_OK);
    VLBuffer over = nullptr;
    ASSERT_EQ(VLBase_CreateBufferWithData(source, size, &over), VL_OK);
    // Changed after both buffers exist: the copy must still read "page data", while the overlay
    // must show the new first letter.
    source[0] = 'P';

    void* copiedData = nullptr;
    void* overData = nullptr;
    uint32_t copiedSize = 0;
    ASSERT_EQ(VLBase_GetBufferData(copied, &copiedData), VL_OK);
    ASSERT_EQ(VLBase_GetBufferSize(copied, &copiedSize), VL_OK);
    ASSERT_EQ(VLBase_GetBufferData(over, &overData), VL_OK);
    EXPECT_EQ(copiedSize, size);
    EXPECT_NE(copiedData, static_cast<void*>(source));
    EXPECT_STREQ(static_cast<char*>(copiedData), "page data");
    EXPECT_EQ(overData, static_cast<void*>(source));

    // Cloned from the overlay after the change, so the clone must hold "Page data" at an address
    // of its own.
    VLBuffer clone = nullptr;
    ASSERT_EQ(VLBase_CloneBuffer(over, &clone), VL_OK);
    void* cloneData = nullptr;
    uint32_t cloneSize = 0;
    VLBase_GetBufferData(clone, &cloneData);
    VLBase_GetBufferSize(clone, &cloneSize);
    EXPECT_NE(cloneData, static_cast<void*>(source)) << "a clone owns its own bytes";
    EXPECT_EQ(cloneSize, size);
    EXPECT_STREQ(static_cast<char*>(cloneData), "Page data");

    EXPECT_EQ(VLBase_DestroyBuffer(over), VL_OK);
    EXPECT_STREQ(source, "Page data") << "the caller's bytes outlive a buffer laid over them";
    EXPECT_EQ(VLBase_DestroyBuffer(clone), VL_OK);
    EXPECT_EQ(VLBase_DestroyBuffer(copied), VL_OK);
}

TEST(Buffer, CreateGivesWritableBytesOfTheSize) {
    VLBuffer buffer = nullptr;
    ASSERT_EQ(VLBase_CreateBuffer(4096, &buffer), VL_OK);
    void* data = nullptr;
    uint32_t size = 0;
    VLBase_GetBufferData(buffer, &data);
    VLBase_GetBufferSize(buffer, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 4096u);
    // Writes every byte up to the reported size, so a memory checker would notice a smaller
    // allocation.
    std::memset(data, 0xAB, size);
    EXPECT_EQ(VLBase_DestroyBuffer(buffer), VL_OK);
}

TEST(Buffer, NullPointersAndZeroSizesAreRefusedWithoutAHandle) {
    char byte = 0;
    VLBuffer out = nullptr;
    void* data = nullptr;
    uint32_t size = 0;
    // The calls run in order while the array is filled, and they share out. The index in the
    // failure message is the position in this list, counted from 0.
    const int answers[] = {
        VLBase_CreateBuffer(0, &out),
        VLBase_CreateBuffer(1, nullptr),
        VLBase_CreateBufferFromData(nullptr, 1, &out),
        VLBase_CreateBufferFromData(&byte, 0, &out),
        VLBase_CreateBufferFromData(&byte, 1, nullptr),
        VLBase_CreateBufferWithData(nullptr, 1, &out),
        VLBase_CreateBufferWithData(&byte, 0, &out),
        VLBase_CreateBufferWithData(&byte, 1, nullptr),
        VLBase_CloneBuffer(nullptr, &out),
        VLBase_DestroyBuffer(nullptr),
        VLBase_GetBufferData(nullptr, &data),
        VLBase_GetBufferSize(nullptr, &size),
    };
    for (size_t i = 0; i < sizeof answers / sizeof answers[0]; ++i)
        EXPECT_EQ(answers[i], VL_INVALID_ARG) << "call " << i;
    // Checked once after all the calls: a handle stored by any refused call would show here.
    EXPECT_EQ(out, nullptr);

    // A valid handle is needed here, so that the null output pointer is the only reason left to
    // refuse.
    VLBuffer buffer = nullptr;
    ASSERT_EQ(VLBase_CreateBuffer(1, &buffer), VL_OK);
    EXPECT_EQ(VLBase_GetBufferData(buffer, nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_GetBufferSize(buffer, nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_CloneBuffer(buffer, nullptr), VL_INVALID_ARG);
    VLBase_DestroyBuffer(buffer);
}
