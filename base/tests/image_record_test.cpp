// Creation, properties and destruction of images.
#include "ImageTestSupport.h"

#include <cstring>

using namespace vltest;

namespace {

// Exercises the life of an image through the C interface: creating it with its own memory, around
// the caller's memory or as a copy of it, reading and changing its properties, cloning it and
// destroying it. Images are held by the Image owner, which releases them at the end of the scope,
// so a raw handle from a call is wrapped as soon as the call has succeeded. Refused calls are
// checked for their result code and, where there is an output or an earlier setting, for leaving
// it as it was.
struct CreateCase {
    uint32_t width, height, type, origin;
    uint32_t widthStep;
};

void PrintTo(const CreateCase& c, std::ostream* out) {
    *out << c.width << 'x' << c.height << " type " << c.type << " origin " << c.origin;
}

class CreateImageLayout : public ::testing::TestWithParam<CreateCase> {};

// Rows of images the library allocates are rounded up to a multiple of 4 bytes. 33 pixels of bits
// need 5 bytes and get 8, 33 pixels of 24 bits need 99 and get 100, and 5 pixels of 24 bits need
// 15 and get 16.
TEST_P(CreateImageLayout, PadsRowsAsTheTypeRequires) {
    const CreateCase c = GetParam();
    Image image = makeImage(c.width, c.height, c.type, c.origin);
    // Stops here if creation failed, since the lines below use the handle.
    ASSERT_TRUE(image);
    const VLImageInfo info = infoOf(image.get());
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(info.origin, c.origin);
    EXPECT_EQ(info.widthStep, c.widthStep);
    // A new image starts with its whole area as the ROI, so calls that work on the ROI cover the
    // full picture until one is set.
    EXPECT_TRUE(roiOf(image.get()) == (VLImageRoi{0, 0, c.width, c.height}));
    // Starting from 1 proves that the call wrote the zeros; a new image has no resolution.
    uint32_t x = 1, y = 1;
    EXPECT_EQ(VLBase_GetImageDpi(image.get(), &x, &y), VL_OK);
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(y, 0u);
}

// Width 32 fills exactly 4 bytes of bits and must not gain padding, whereas 33 goes over into the
// next 4 bytes.
INSTANTIATE_TEST_SUITE_P(AllTypes, CreateImageLayout,
                         ::testing::Values(CreateCase{33, 2, 1, 1, 8}, CreateCase{33, 2, 3, 2, 100},
                                           CreateCase{5, 1, 2, 1, 8}, CreateCase{5, 1, 6, 1, 20},
                                           CreateCase{5, 1, 5, 2, 20}, CreateCase{5, 3, 4, 1, 16},
                                           CreateCase{1, 1, 1, 2, 4}, CreateCase{32, 1, 1, 1, 4}),
                         [](const ::testing::TestParamInfo<CreateCase>& info) {
                             // The name holds the four creation arguments, which keeps it unique,
                             // as GoogleTest demands. The expected stride is left out.
                             const CreateCase& c = info.param;
                             return "Width" + std::to_string(c.width) + "Height" + std::to_string(c.height) +
                                    "Type" + std::to_string(c.type) + "Origin" + std::to_string(c.origin);
                         });

// A DIB section stores colour blue first, and the two red-first types are the ones expected to
// come without a bitmap.
TEST(CreateImage, KeepsTheDibSectionOfSectionTypesOnly) {
    for (uint32_t type = 1; type <= 6; ++type) {
        Image image = makeImage(7, 3, type);
        VLBitmap bitmap = nullptr;
        // Having no bitmap is not an error: the call still answers VL_OK and a null handle tells
        // the difference.
        ASSERT_EQ(VLBase_GetHBITMAPOfImage(image.get(), &bitmap), VL_OK);
        const bool inSection = type != VLBASE_IMGTYPE_RGB && type != VLBASE_IMGTYPE_RGBA;
        EXPECT_EQ(bitmap != nullptr, inSection) << "type " << type;
    }
}

TEST(CreateImage, StartsThirtyTwoBitImagesOpaque) {
    for (uint32_t type : {5u, 6u}) {
        Image image = makeImage(3, 2, type);
        const std::vector<uint8_t> memory = memoryOf(image.get());
        // Rows of 4-byte pixels need no padding, so counting by four works through the whole
        // buffer: bytes 3, 7, 11 and so on up to 23 are alpha and 255, the rest 0.
        for (size_t i = 0; i < memory.size(); ++i)
            EXPECT_EQ(memory[i], i % 4 == 3 ? 255 : 0);
    }
}

struct ErrorCase {
    const char* what;
    uint32_t width, height, type, origin;
    int result;
};

TEST(CreateImage, RefusesBadArgumentsAndWritesNothing) {
    // Two sizes are refused as out of memory, not as bad arguments. 70000 x 70000 at 4 bytes is
    // 19,600,000,000 bytes. 0x40000001 * 4 is 0x100000004, which would shrink to a stride of 4 in
    // 32 bits and pass as a tiny image.
    const ErrorCase cases[] = {
        {"zero width", 0, 1, 2, 1, VL_INVALID_ARG},
        {"zero height", 1, 0, 2, 1, VL_INVALID_ARG},
        {"origin 0", 1, 1, 2, 0, VL_INVALID_ARG},
        {"origin 3", 1, 1, 2, 3, VL_INVALID_ARG},
        {"type 0", 1, 1, 0, 1, VL_INVALID_ARG},
        {"type 7", 1, 1, 7, 1, VL_INVALID_ARG},
        {"over 4 GiB", 70000, 70000, 5, 1, VL_OUT_OF_MEMORY},
        {"stride wraps 32 bits", 0x40000001u, 1, 6, 1, VL_OUT_OF_MEMORY},
    };
    for (const ErrorCase& c : cases) {
        // A recognisable value that is only compared, never used as an image. It shows that a
        // failed call leaves the output untouched and does not even set it to null.
        VLImage sentinel = reinterpret_cast<VLImage>(0x1234);
        VLImage out = sentinel;
        EXPECT_EQ(VLBase_CreateImage(c.width, c.height, c.type, c.origin, &out), c.result) << c.what;
        EXPECT_EQ(out, sentinel) << c.what;
    }
    EXPECT_EQ(VLBase_CreateImage(1, 1, 2, 1, nullptr), VL_INVALID_ARG);
}

TEST(CreateImageWithData, UsesTheCallersMemoryWithItsStride) {
    // Two rows of 9 bytes, exactly three 24-bit pixels each. The stride is not a multiple of 4, so
    // the rounding done for the library's own memory must not be applied to the caller's.
    std::vector<uint8_t> pixels(2 * 9, 0x5A);
    const VLImageInfo info{3, 2, VLBASE_IMGTYPE_BGR, 9, VLBASE_IMGORIGIN_BOTTOM};
    VLImage raw = nullptr;
    ASSERT_EQ(VLBase_CreateImageWithData(pixels.data(), &info, &raw), VL_OK);
    Image image(raw);
    EXPECT_EQ(dataOf(image.get()), pixels.data());
    const VLImageInfo got = infoOf(image.get());
    // Comparing the whole record covers all its fields at once, the stride of 9 and the bottom
    // origin included.
    EXPECT_EQ(std::memcmp(&got, &info, sizeof info), 0);
    // Starts non-null so that the null answer is seen to have been written; memory from the caller
    // has no bitmap behind it.
    VLBitmap bitmap = reinterpret_cast<VLBitmap>(1);
    EXPECT_EQ(VLBase_GetHBITMAPOfImage(image.get(), &bitmap), VL_OK);
    EXPECT_EQ(bitmap, nullptr);
    // Destroyed early, while the vector is still alive, so that its bytes can be read afterwards.
    image.reset();
    for (uint8_t byte : pixels)
        EXPECT_EQ(byte, 0x5A); // destroying leaves the caller's memory alone
}

TEST(CreateImageWithData, ChecksTheStrideAgainstTheWidth) {
    // The stride must hold a row's pixels and nothing more: 10 bits need 2 bytes, 3 BGR pixels
    // need 9 and 3 RGBA pixels need 12. One byte less is refused in each case.
    struct Case {
        uint32_t width, type, widthStep;
        int result;
    } cases[] = {
        {10, VLBASE_IMGTYPE_BINARY, 2, VL_OK},
        {10, VLBASE_IMGTYPE_BINARY, 1, VL_INVALID_ARG},
        {3, VLBASE_IMGTYPE_BGR, 9, VL_OK},
        {3, VLBASE_IMGTYPE_BGR, 8, VL_INVALID_ARG},
        {3, VLBASE_IMGTYPE_RGBA, 12, VL_OK},
        {3, VLBASE_IMGTYPE_RGBA, 11, VL_INVALID_ARG},
        {0x80000000u, VLBASE_IMGTYPE_BGRA, 0, VL_INVALID_ARG}, // width * 4 wraps in 32 bits
    };
    // Room for the single row of each accepted case, the largest being 12 bytes.
    uint8_t pixels[64] = {};
    for (const Case& c : cases) {
        const VLImageInfo info{c.width, 1, c.type, c.widthStep, VLBASE_IMGORIGIN_TOP};
        VLImage raw = nullptr;
        EXPECT_EQ(VLBase_CreateImageWithData(pixels, &info, &raw), c.result) << c.width << " " << c.widthStep;
        // Takes over an accepted image so that it is released before the next case.
        Image owner(raw);
    }
}

// A stride of 16 times 0x40000000 rows is 0x400000000 bytes, 16 GiB, whose low 32 bits are zero.
// The stride itself is large enough for the width, so the total is the reason for the refusal. It
// has to come before any pixel is read, as the buffer holds 4 bytes.
TEST(CreateImageWithData, RefusesPixelsBeyondFourGibibytes) {
    uint8_t pixels[4] = {};
    const VLImageInfo info{4, 0x40000000u, VLBASE_IMGTYPE_GRAY, 0x10, VLBASE_IMGORIGIN_TOP};
    VLImage raw = nullptr;
    EXPECT_EQ(VLBase_CreateImageWithData(pixels, &info, &raw), VL_INVALID_ARG);
    EXPECT_EQ(raw, nullptr);
}

TEST(ImageRoi, AcceptsTheWholeImageAndRefusesEmptyOrOutsideRegions) {
    Image image = makeImage(20, 10, VLBASE_IMGTYPE_GRAY);
    const VLImageRoi inner{2, 3, 12, 8};
    ASSERT_EQ(VLBase_SetImageROI(image.get(), &inner), VL_OK);
    // In order: no width, no height, one column too many, one row too many, and left beyond right.
    const VLImageRoi refused[] = {
        {5, 0, 5, 10}, {0, 4, 20, 4}, {0, 0, 21, 10}, {0, 0, 20, 11}, {6, 0, 5, 10}};
    for (const VLImageRoi& roi : refused) {
        EXPECT_EQ(VLBase_SetImageROI(image.get(), &roi), VL_INVALID_ARG);
        // A refused region must not replace the one set before, not even in part.
        EXPECT_TRUE(roiOf(image.get()) == inner);
    }
    const VLImageRoi whole{0, 0, 20, 10};
    EXPECT_EQ(VLBase_SetImageROI(image.get(), &whole), VL_OK);
    // Set again so that the reset has something to change; the whole image is already the region
    // at this point.
    ASSERT_EQ(VLBase_SetImageROI(image.get(), &inner), VL_OK);
    EXPECT_EQ(VLBase_ResetImageROI(image.get()), VL_OK);
    EXPECT_TRUE(roiOf(image.get()) == whole);
}

// The resolution is stored without a range check, and the two directions are kept apart.
TEST(ImageDpi, StoresAnyValue) {
    Image image = makeImage(2, 2, VLBASE_IMGTYPE_RGB);
    ASSERT_EQ(VLBase_SetImageDpi(image.get(), 300, 0xFFFFFFFFu), VL_OK);
    uint32_t x = 0, y = 0;
    ASSERT_EQ(VLBase_GetImageDpi(image.get(), &x, &y), VL_OK);
    EXPECT_EQ(x, 300u);
    EXPECT_EQ(y, 0xFFFFFFFFu);
}

TEST(ImageExports, AnswerInvalidArgumentForNullPointers) {
    Image image = makeImage(4, 4, VLBASE_IMGTYPE_GRAY);
    VLImage img = image.get();
    VLImageInfo info{};
    VLImageRoi roi{0, 0, 1, 1};
    uint8_t* data = nullptr;
    uint32_t dpi = 0;
    VLBitmap bitmap = nullptr;
    VLImage out = nullptr;
    uint8_t pixels[16] = {};
    // Describes 4 x 4 grey pixels with stride 4, which fits the 16 bytes of the buffer, so in the
    // calls that use it the null pointer is what gets refused.
    const VLImageInfo goodInfo{4, 4, 2, 4, 1};
    // Elements of a braced list are evaluated in order, so the index in a failure message finds
    // the call. Destroying null is an error here, not a silent success, and copying an image onto
    // itself is refused although neither pointer is null.
    const int results[] = {
        VLBase_GetImageInfo(nullptr, &info),
        VLBase_GetImageInfo(img, nullptr),
        VLBase_GetImageData(nullptr, &data),
        VLBase_GetImageData(img, nullptr),
        VLBase_GetHBITMAPOfImage(nullptr, &bitmap),
        VLBase_GetHBITMAPOfImage(img, nullptr),
        VLBase_GetImageDpi(nullptr, &dpi, &dpi),
        VLBase_GetImageDpi(img, nullptr, &dpi),
        VLBase_GetImageDpi(img, &dpi, nullptr),
        VLBase_SetImageDpi(nullptr, 1, 1),
        VLBase_GetImageROI(nullptr, &roi),
        VLBase_GetImageROI(img, nullptr),
        VLBase_SetImageROI(nullptr, &roi),
        VLBase_SetImageROI(img, nullptr),
        VLBase_ResetImageROI(nullptr),
        VLBase_DestroyImage(nullptr),
        VLBase_CloneImage(nullptr, 0, 0, &out),
        VLBase_CloneImage(img, 0, 0, nullptr),
        VLBase_CopyImage(nullptr, img),
        VLBase_CopyImage(img, nullptr),
        VLBase_CopyImage(img, img),
        VLBase_CreateImageWithData(nullptr, &goodInfo, &out),
        VLBase_CreateImageWithData(pixels, nullptr, &out),
        VLBase_CreateImageWithData(pixels, &goodInfo, nullptr),
        VLBase_CreateImageFromData(nullptr, &goodInfo, nullptr, 0, 0, &out),
        VLBase_CreateImageFromData(pixels, nullptr, nullptr, 0, 0, &out),
        VLBase_CreateImageFromData(pixels, &goodInfo, nullptr, 0, 0, nullptr),
    };
    for (size_t i = 0; i < sizeof results / sizeof results[0]; ++i)
        EXPECT_EQ(results[i], VL_INVALID_ARG) << i;
    // The calls share this output, so one check shows that none of them stored a handle.
    EXPECT_EQ(out, nullptr);
}

// The answer is the same with null and with valid arguments, so these exports do not check their
// arguments first. The outputs stay null.
TEST(ImageExports, LeaveBitmapAndDibExportsUnimplemented) {
    EXPECT_EQ(VLBase_CreateHBITMAPFromImage(nullptr, nullptr), VL_NOT_IMPLEMENTED);
    EXPECT_EQ(VLBase_CreateDIBFromImage(nullptr, nullptr), VL_NOT_IMPLEMENTED);
    Image image = makeImage(2, 2, VLBASE_IMGTYPE_BGR);
    VLBitmap bitmap = nullptr;
    void* dib = nullptr;
    EXPECT_EQ(VLBase_CreateHBITMAPFromImage(image.get(), &bitmap), VL_NOT_IMPLEMENTED);
    EXPECT_EQ(VLBase_CreateDIBFromImage(image.get(), &dib), VL_NOT_IMPLEMENTED);
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(dib, nullptr);
}

TEST(CloneImage, CropsToTheRoiAndKeepsTheResolution) {
    Image source = makeImage(200, 300, VLBASE_IMGTYPE_GRAY);
    for (uint32_t y = 0; y < 300; ++y)
        for (uint32_t x = 0; x < 200; ++x)
            pictureRow(source.get(), y)[x] = uint8_t(x * 7 + y * 3);
    // Columns 10 to 109 and rows 20 to 219, giving a clone of 100 x 200.
    const VLImageRoi roi{10, 20, 110, 220};
    ASSERT_EQ(VLBase_SetImageROI(source.get(), &roi), VL_OK);
    ASSERT_EQ(VLBase_SetImageDpi(source.get(), 300, 200), VL_OK);
    VLImage raw = nullptr;
    // Zero for the type or the origin means the same as the source.
    ASSERT_EQ(VLBase_CloneImage(source.get(), 0, 0, &raw), VL_OK);
    Image clone(raw);
    const VLImageInfo info = infoOf(clone.get());
    EXPECT_EQ(info.width, 100u);
    EXPECT_EQ(info.height, 200u);
    EXPECT_EQ(info.type, uint32_t(VLBASE_IMGTYPE_GRAY));
    // The clone's region covers the whole clone and does not repeat the source's offsets.
    EXPECT_TRUE(roiOf(clone.get()) == (VLImageRoi{0, 0, 100, 200}));
    uint32_t x = 0, y = 0;
    VLBase_GetImageDpi(clone.get(), &x, &y);
    EXPECT_EQ(x, 300u);
    EXPECT_EQ(y, 200u);
    // Opposite corners pin down both the offset and the size: source pixel (10, 20) holds 130, and
    // (109, 219) holds 1420 modulo 256, which is 140.
    EXPECT_EQ(pictureRow(clone.get(), 0)[0], uint8_t(10 * 7 + 20 * 3));
    EXPECT_EQ(pictureRow(clone.get(), 199)[99], uint8_t(109 * 7 + 219 * 3));
}

TEST(CloneImage, KeepsThePictureUprightAcrossOrigins) {
    Image source = makeImage(4, 3, VLBASE_IMGTYPE_GRAY, VLBASE_IMGORIGIN_TOP);
    // Each row gets its own value, 10, 11 and 12 from the top, so a changed row order is visible
    // in memory.
    for (uint32_t y = 0; y < 3; ++y)
        std::memset(pictureRow(source.get(), y), int(10 + y), 4);
    VLImage raw = nullptr;
    ASSERT_EQ(VLBase_CloneImage(source.get(), 0, VLBASE_IMGORIGIN_BOTTOM, &raw), VL_OK);
    Image clone(raw);
    const uint8_t* memory = dataOf(clone.get());
    const uint32_t step = infoOf(clone.get()).widthStep;
    EXPECT_EQ(memory[2 * step], 10); // the top picture row is the last memory row
    EXPECT_EQ(memory[0], 12);
}

// A clone may get memory that held another page (a freed page-sized block is kept for the next one):
// what it holds must be the source's pixels alone, its row padding and a row of bits' spare bits zero
// and a 32-bit copy of a 24-bit source opaque, byte for byte what a copy into a fresh image holds.
TEST(CloneImage, InMemoryThatHeldAnotherPageHoldsTheSourceAlone) {
    struct Case {
        const char* name;
        uint32_t width, sourceType, cloneType;
    };
    // Widths with row padding (and spare bits in a row of bits); 2200 rows make every image a large block.
    const Case cases[] = {
        {"bits", 8001, VLBASE_IMGTYPE_BINARY, VLBASE_IMGTYPE_BINARY},
        {"grey", 2001, VLBASE_IMGTYPE_GRAY, VLBASE_IMGTYPE_GRAY},
        {"colour", 1001, VLBASE_IMGTYPE_BGR, VLBASE_IMGTYPE_BGR},
        {"colour with alpha", 1001, VLBASE_IMGTYPE_RGBA, VLBASE_IMGTYPE_RGBA},
        {"colour to colour with alpha", 1001, VLBASE_IMGTYPE_BGR, VLBASE_IMGTYPE_BGRA},
    };
    // Even the smallest case, 8001 bits in a stride of 1004, takes 2,208,800 bytes at this height.
    constexpr uint32_t kHeight = 2200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image source = makeImage(c.width, kHeight, c.sourceType);
        fillRandom(source.get(), c.width);
        // Made before the earlier page and kept alive during the clone, so it cannot be the block
        // that gets reused.
        Image fresh = makeImage(c.width, kHeight, c.cloneType);
        ASSERT_EQ(VLBase_CopyImage(source.get(), fresh.get()), VL_OK);

        Image earlierPage = makeImage(c.width, kHeight, c.cloneType);
        const VLImageInfo earlier = infoOf(earlierPage.get());
        // Kept for an address comparison only; after the reset below the memory must not be read
        // through it.
        uint8_t* const earlierMemory = dataOf(earlierPage.get());
        // Covers the padding as well, so leftovers of the earlier page would show wherever the
        // clone fails to write.
        std::memset(earlierMemory, 0xA5, size_t(earlier.widthStep) * earlier.height);
        // Freed directly before the clone. Another allocation of this size in between could take
        // the block and spoil the setup.
        earlierPage.reset();

        VLImage raw = nullptr;
        ASSERT_EQ(VLBase_CloneImage(source.get(), c.cloneType, 0, &raw), VL_OK);
        Image clone(raw);
        // Without the reused block the comparison below would prove nothing, so the test stops
        // here instead of passing by luck.
        ASSERT_EQ(dataOf(clone.get()), earlierMemory) << "the clone did not get the earlier page's memory";
        // Compared inside EXPECT_TRUE, so a mismatch does not make the test print two buffers of
        // several megabytes.
        EXPECT_TRUE(memoryOf(clone.get()) == memoryOf(fresh.get()));
    }
}

TEST(CreateImageFromData, CopiesTheRegionOfTheCallersPixels) {
    // 6 x 2 grey pixels with stride 7, read without being written.
    std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 99, 11, 12, 13, 14, 15, 16, 99};
    const std::vector<uint8_t> before = pixels;
    const VLImageInfo info{6, 2, VLBASE_IMGTYPE_GRAY, 7, VLBASE_IMGORIGIN_TOP};
    // Picks columns 2 to 4 of row 1. With stride 7 the first of them is at index 7 + 2 = 9, which
    // holds 13, and the last is 15.
    const VLImageRoi roi{2, 1, 5, 2};
    VLImage raw = nullptr;
    ASSERT_EQ(VLBase_CreateImageFromData(pixels.data(), &info, &roi, VLBASE_IMGTYPE_RGB, 0, &raw), VL_OK);
    Image image(raw);
    const VLImageInfo got = infoOf(image.get());
    EXPECT_EQ(got.width, 3u);
    EXPECT_EQ(got.height, 1u);
    EXPECT_EQ(got.type, uint32_t(VLBASE_IMGTYPE_RGB));
    EXPECT_EQ(got.origin, uint32_t(VLBASE_IMGORIGIN_TOP));
    EXPECT_EQ(pixelAt(image.get(), 0, 0), (std::vector<uint8_t>{13, 13, 13}));
    EXPECT_EQ(pixelAt(image.get(), 2, 0), (std::vector<uint8_t>{15, 15, 15}));
    EXPECT_EQ(pixels, before);

    // Column 7 still lies within the stride of 7 but beyond the width of 6, so the width is the
    // limit for a region.
    const VLImageRoi outside{0, 0, 7, 2};
    EXPECT_EQ(VLBase_CreateImageFromData(pixels.data(), &info, &outside, 0, 0, &raw), VL_INVALID_ARG);
}

// Both regions have 5000 pixels, so width and height must be compared one by one. The answer is
// VL_INVALID_DATA, as the arguments themselves are valid images.
TEST(CopyImage, RefusesRegionsOfOtherSizes) {
    Image a = makeImage(100, 50, VLBASE_IMGTYPE_GRAY);
    Image b = makeImage(50, 100, VLBASE_IMGTYPE_GRAY);
    EXPECT_EQ(VLBase_CopyImage(a.get(), b.get()), VL_INVALID_DATA);
}

} // namespace
