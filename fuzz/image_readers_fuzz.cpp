// The image file library's readers on one file: the format detection, the generic reader over all
// pages, the one-page loader (whole and reduced), the TIFF reader and the PDF reader. Pages are
// decoded only when their size fits kMaxPixels, so that a picture that honestly claims a huge size is
// not a finding.
#include <algorithm>
#include <cstdint>
#include <string>

#include "VLImgFmt.h"
#include "fuzz_files.h"

namespace {

constexpr std::uint64_t kMaxPixels = 16u << 20;
constexpr std::uint32_t kMaxPages = 8;
// PDF pages are rendered at 18 dots per inch; the generic reader sizes them at 200.
constexpr float kPdfScale = 0.25f;

bool decodable(const VLImageInfo& info) {
    return std::uint64_t(info.width) * info.height <= kMaxPixels;
}

void destroy(VLImage image) {
    if (image) VLBase_DestroyImage(image);
}

void readAllPages(const char* path, bool& firstPageDecodable, std::uint32_t& pages) {
    VLImgFmtReader reader = nullptr;
    if (VLImgFmt_OpenImageReader(path, 0, &reader) != VL_OK) return;
    if (VLImgFmt_GetImagePageCount(reader, &pages) == VL_OK) {
        for (std::uint32_t page = 0; page < std::min(pages, kMaxPages); ++page) {
            VLImageInfo info{};
            if (VLImgFmt_LoadImageFromReader(reader, page, &info, 0, 0, nullptr) != VL_OK) continue;
            if (page == 0) firstPageDecodable = decodable(info);
            if (!decodable(info)) continue;
            VLImage image = nullptr;
            const std::uint32_t type = page % 2 ? VLBASE_IMGTYPE_GRAY : 0;
            if (VLImgFmt_LoadImageFromReader(reader, page, &info, type, 2, &image) == VL_OK) destroy(image);
        }
    }
    VLImgFmt_CloseImageReader(reader);
}

void readTiff(const char* path) {
    VLImgFmtTiffReader reader = nullptr;
    if (VLImgFmt_OpenTiffReader(path, &reader) != VL_OK) return;
    for (std::uint32_t page = 0; page < kMaxPages; ++page) {
        VLImgFmtTiffPageInfo info{};
        if (VLImgFmt_LoadImageFromTiffReader(reader, page, &info, 0, 0, nullptr) != VL_OK) break;
        if (std::uint64_t(info.width) * info.height > kMaxPixels) continue;
        VLImage image = nullptr;
        if (VLImgFmt_LoadImageFromTiffReader(reader, page, nullptr, 0, 1, &image) == VL_OK) destroy(image);
    }
    VLImgFmt_CloseTiffReader(reader);
}

void readPdf(const char* path, std::uint32_t pages) {
    VLImgFmtPdfReader reader = nullptr;
    if (VLImgFmt_OpenPdfReader(path, &reader) != VL_OK) return;
    for (std::uint32_t page = 0; page < std::min(pages, kMaxPages); ++page) {
        VLImage image = nullptr;
        if (VLImgFmt_LoadImageFromPdfReader(reader, page, kPdfScale, kPdfScale, 0, 0, &image) == VL_OK)
            destroy(image);
    }
    VLImgFmt_ClosePdfReader(reader);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = vlfuzz::writeScratchFile("page", data, size);
    const char* path = file.c_str();

    std::uint32_t type = 0;
    VLImgFmt_GetImgFmtTypeFromFileName(path, &type);

    bool firstPageDecodable = false;
    std::uint32_t pages = 0;
    readAllPages(path, firstPageDecodable, pages);
    if (firstPageDecodable) {
        VLImageInfo info{};
        VLImage image = nullptr;
        if (VLImgFmt_LoadImage(path, 0, &info, VLBASE_IMGTYPE_BGR, 1, &image) == VL_OK) destroy(image);
        image = nullptr;
        if (VLImgFmt_LoadImageReduced(path, 60, VLBASE_IMGTYPE_RGB, 1, nullptr, nullptr, &image) == VL_OK)
            destroy(image);
    }
    readTiff(path);
    if (firstPageDecodable) readPdf(path, pages);
    return 0;
}
