// Images and files the tests make for themselves.
#pragma once

#include "VLImgFmt.h"
#include "vl_image_ptr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace imgfmt_test {

using Image = vl::ImagePtr;

// A folder of the test's own under its TMPDIR, named after the test: made new by the test's first
// call (never one a former run of the program left there) and the same for its later calls.
inline std::string testFolder() {
    static std::mutex lock;
    static const ::testing::TestInfo* madeFor = nullptr;
    static std::string folder;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::lock_guard<std::mutex> guard(lock);
    if (folder.empty() || info != madeFor) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp/");
        if (pattern.back() != '/') pattern += '/';
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        pattern += name + ".XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            ADD_FAILURE() << "cannot make a folder for the test: " << pattern;
            return {};
        }
        folder = pattern + "/";
        madeFor = info;
    }
    return folder;
}

inline uint8_t patternByte(uint32_t x, uint32_t y, uint32_t channel, uint32_t levels) {
    const uint32_t value = (x * 7 + y * 13 + channel * 29 + (x * y) % 11) % levels;
    return uint8_t(levels >= 256 ? value : value * 255 / (levels - 1));
}

// An image of the type whose every byte follows a pattern (levels values per channel); the bits of
// black-and-white images and the alpha bytes included.
inline Image makeImage(uint32_t type, uint32_t width, uint32_t height, uint32_t levels = 256,
                       uint32_t dpi = 0) {
    VLImage raw = nullptr;
    EXPECT_EQ(VLBase_CreateImage(width, height, type, 1, &raw), 0);
    Image image(raw);
    VLImageInfo info{};
    uint8_t* data = nullptr;
    VLBase_GetImageInfo(raw, &info);
    VLBase_GetImageData(raw, &data);
    const uint32_t bytesPerPixel = type == 2 ? 1 : type <= 4 ? 3 : 4;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = data + size_t(y) * info.widthStep;
        for (uint32_t x = 0; x < width; ++x) {
            if (type == 1) {
                if (patternByte(x, y, 0, 2)) row[x / 8] |= uint8_t(0x80 >> (x % 8));
                continue;
            }
            for (uint32_t c = 0; c < bytesPerPixel; ++c)
                row[x * bytesPerPixel + c] = patternByte(x, y, c, levels);
        }
    }
    VLBase_SetImageDpi(raw, dpi, dpi);
    return image;
}

// A smooth colour picture, for lossy formats.
inline Image makeGradient(uint32_t type, uint32_t width, uint32_t height) {
    VLImage raw = nullptr;
    EXPECT_EQ(VLBase_CreateImage(width, height, type, 1, &raw), 0);
    VLImageInfo info{};
    uint8_t* data = nullptr;
    VLBase_GetImageInfo(raw, &info);
    VLBase_GetImageData(raw, &data);
    const uint32_t bytesPerPixel = type == 2 ? 1 : type <= 4 ? 3 : 4;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < bytesPerPixel; ++c)
                data[size_t(y) * info.widthStep + x * bytesPerPixel + c] =
                    uint8_t(c == 0   ? x * 255 / width
                            : c == 1 ? y * 255 / height
                                     : (x + y) * 127 / (width + height) + 64);
    return Image(raw);
}

inline VLImageInfo infoOf(VLImage image) {
    VLImageInfo info{};
    VLBase_GetImageInfo(image, &info);
    return info;
}

// The pixel bytes of picture row y, without padding (and without the unused bits of a
// black-and-white row's last byte).
inline std::vector<uint8_t> rowOf(VLImage image, uint32_t y) {
    const VLImageInfo info = infoOf(image);
    uint8_t* data = nullptr;
    VLBase_GetImageData(image, &data);
    const uint32_t memoryRow = info.origin == 2 ? info.height - 1 - y : y;
    const uint32_t bits = info.type == 1 ? 1 : info.type == 2 ? 8 : info.type <= 4 ? 24 : 32;
    const size_t bytes = (size_t(info.width) * bits + 7) / 8;
    const uint8_t* row = data + size_t(memoryRow) * info.widthStep;
    std::vector<uint8_t> out(row, row + bytes);
    if (info.type == 1 && info.width % 8) out.back() &= uint8_t(0xFF << (8 - info.width % 8));
    return out;
}

inline void expectSamePixels(VLImage expected, VLImage actual) {
    const VLImageInfo a = infoOf(expected), b = infoOf(actual);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_EQ(a.type, b.type);
    for (uint32_t y = 0; y < a.height; ++y)
        ASSERT_EQ(rowOf(expected, y), rowOf(actual, y)) << "row " << y;
}

// Peak signal-to-noise ratio between two images of one size and type, in dB.
inline double psnr(VLImage a, VLImage b) {
    double sum = 0;
    size_t count = 0;
    for (uint32_t y = 0; y < infoOf(a).height; ++y) {
        const auto ra = rowOf(a, y), rb = rowOf(b, y);
        for (size_t i = 0; i < ra.size(); ++i, ++count)
            sum += (double(ra[i]) - rb[i]) * (double(ra[i]) - rb[i]);
    }
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (sum / double(count)));
}

inline Image load(const std::string& path, uint32_t type = 0, uint32_t page = 0) {
    VLImgFmtReader reader = nullptr;
    if (VLImgFmt_OpenImageReader(path.c_str(), 0, &reader) != 0) return nullptr;
    VLImage raw = nullptr;
    VLImgFmt_LoadImageFromReader(reader, page, nullptr, type, 1, &raw);
    VLImgFmt_CloseImageReader(reader);
    return Image(raw);
}

inline uint32_t pageCountOf(const std::string& path) {
    VLImgFmtReader reader = nullptr;
    if (VLImgFmt_OpenImageReader(path.c_str(), 0, &reader) != 0) return 0;
    uint32_t count = 0;
    VLImgFmt_GetImagePageCount(reader, &count);
    VLImgFmt_CloseImageReader(reader);
    return count;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Grey level of one pixel of a grey, BGR, RGB, BGRA or RGBA image.
inline int greyAt(VLImage image, uint32_t x, uint32_t y) {
    const VLImageInfo info = infoOf(image);
    const auto row = rowOf(image, y);
    if (info.type == 2) return row[x];
    const uint32_t bytes = info.type <= 4 ? 3 : 4;
    return (row[x * bytes] + row[x * bytes + 1] + row[x * bytes + 2]) / 3;
}

// A PDF of one page of that size in points, drawn by the content stream (Helvetica as /F1), written
// by hand with an exact cross-reference table.
inline std::string onePagePdf(uint32_t widthPoints, uint32_t heightPoints, const std::string& content) {
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(widthPoints) + " " +
            std::to_string(heightPoints) + "] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t table = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
    return pdf;
}

// A tiny PDF whose one page is 7000 x 7000 pt (97 inches a side): a black band across it from 1000 to
// 6000 pt across and 3000 to 4000 pt up, and a line of text above it.
inline std::string hugePagePdf() {
    return onePagePdf(7000, 7000,
                      "0 0 0 rg 1000 3000 5000 1000 re f\nBT /F1 40 Tf 1000 5000 Td (Huge page) Tj ET");
}

} // namespace imgfmt_test
