// Pictures the tests make for themselves: solid pages, specks, lines of text in Leptonica's built-in
// font, and pages turned on a dark scanner frame.
#pragma once

#include "ImgFmtTestSupport.h"
#include "VLImgProc.h"

#include <leptonica/allheaders.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace imgproc_test {

// Image owners and private test folders as the image file tests have them.
using imgfmt_test::Image;
using imgfmt_test::readFile;
using imgfmt_test::testFolder;
using imgfmt_test::writeFile;

struct PixDeleter {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

inline VLImageInfo infoOf(VLImage image) {
    VLImageInfo info{};
    VLBase_GetImageInfo(image, &info);
    return info;
}

inline uint32_t bytesPerPixel(uint32_t type) {
    return type == 2 ? 1 : type <= 4 ? 3 : 4;
}

// Memory row of picture row y.
inline uint8_t* rowOf(VLImage image, uint32_t y) {
    const VLImageInfo info = infoOf(image);
    uint8_t* data = nullptr;
    VLBase_GetImageData(image, &data);
    return data + size_t(info.origin == 2 ? info.height - 1 - y : y) * info.widthStep;
}

// A new image of the type, every colour byte `level` (black-and-white: white for level >= 128).
inline Image solidImage(uint32_t type, uint32_t width, uint32_t height, uint8_t level, uint32_t dpi = 200,
                        uint32_t origin = 1) {
    VLImage raw = nullptr;
    EXPECT_EQ(VLBase_CreateImage(width, height, type, origin, &raw), 0);
    Image image(raw);
    VLBase_SetImageDpi(raw, dpi, dpi);
    const size_t bytes = type == 1 ? (width + 7) / 8 : size_t(width) * bytesPerPixel(type);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = rowOf(raw, y);
        for (size_t i = 0; i < bytes; ++i)
            row[i] = type == 1 ? (level >= 128 ? 0xFF : 0x00) : level;
        if (type >= 5)
            for (uint32_t x = 0; x < width; ++x)
                row[x * 4 + 3] = 255;
    }
    return image;
}

// Grey level of a pixel (mean of the colour bytes; 0 or 255 for black-and-white).
inline int greyAt(VLImage image, uint32_t x, uint32_t y) {
    const VLImageInfo info = infoOf(image);
    const uint8_t* row = rowOf(image, y);
    if (info.type == 1) return (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
    if (info.type == 2) return row[x];
    const uint32_t bpp = bytesPerPixel(info.type);
    return (row[x * bpp] + row[x * bpp + 1] + row[x * bpp + 2]) / 3;
}

inline void fillRect(VLImage image, uint32_t left, uint32_t top, uint32_t width, uint32_t height,
                     uint8_t level) {
    const VLImageInfo info = infoOf(image);
    const uint32_t bpp = info.type == 1 ? 0 : bytesPerPixel(info.type);
    for (uint32_t y = top; y < top + height && y < info.height; ++y) {
        uint8_t* row = rowOf(image, y);
        for (uint32_t x = left; x < left + width && x < info.width; ++x) {
            if (info.type == 1) {
                if (level >= 128)
                    row[x / 8] |= uint8_t(0x80 >> (x % 8));
                else
                    row[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
                continue;
            }
            for (uint32_t c = 0; c < std::min<uint32_t>(bpp, 3); ++c)
                row[x * bpp + c] = level;
        }
    }
}

// A grey Leptonica picture with the text in the built-in font (about 10 points at 300 dpi), black on
// white, wrapped at the picture's width, starting `top` pixels down, with the given resolution.
inline PixPtr textPix(uint32_t width, uint32_t height, const std::string& text, int dpi = 300, int top = 40) {
    L_BMF* font = bmfCreate(nullptr, 10);
    PixPtr page(pixCreate(int(width), int(height), 8));
    pixSetAll(page.get());
    l_int32 overflow = 0;
    pixSetTextblock(page.get(), font, text.c_str(), 0x00000000, 20, top, int(width) - 40, 1, &overflow);
    bmfDestroy(&font);
    pixSetResolution(page.get(), dpi, dpi);
    return page;
}

// The picture as a VLBase grey image.
inline Image imageOfPix(PIX* pix) {
    PixPtr grey(pixConvertTo8(pix, 0));
    VLImage raw = nullptr;
    EXPECT_EQ(
        VLBase_CreateImage(uint32_t(pixGetWidth(grey.get())), uint32_t(pixGetHeight(grey.get())), 2, 1, &raw),
        0);
    Image image(raw);
    VLBase_SetImageDpi(raw, uint32_t(pixGetXRes(grey.get())), uint32_t(pixGetYRes(grey.get())));
    for (int y = 0; y < pixGetHeight(grey.get()); ++y) {
        const l_uint32* line = pixGetData(grey.get()) + size_t(y) * pixGetWpl(grey.get());
        uint8_t* row = rowOf(raw, uint32_t(y));
        for (int x = 0; x < pixGetWidth(grey.get()); ++x)
            row[x] = uint8_t(GET_DATA_BYTE(line, x));
    }
    return image;
}

inline Image textPage(uint32_t width, uint32_t height, const std::string& text) {
    PixPtr pix = textPix(width, height, text);
    return imageOfPix(pix.get());
}

inline std::string lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace imgproc_test
