#include "Image.h"

#include <cstdio>
#include <cstring>

#include "Convert.h"
#include "Model.h"

namespace vlsane {

const std::vector<uint8_t>& Page::bmp() {
    std::call_once(bmpOnce_, [this] { bmp_ = encodeBmp(raster); });
    return bmp_;
}

const std::vector<uint8_t>& Page::group4() {
    std::call_once(group4Once_, [this] {
        if (!encodeGroup4(raster, group4_)) group4_.clear();
    });
    return group4_;
}

ImageParams describePage(const Page& page, bool compressed) {
    const int bits = compressed ? 1 : page.raster.bits;
    ImageParams params{};
    params.format = bits == 24 ? 1 : 0;
    params.pageNumber = page.number;
    params.bytesPerLine = static_cast<int32_t>((static_cast<size_t>(page.raster.width) * bits + 7) / 8);
    params.pixelsPerLine = page.raster.width;
    params.lines = page.raster.height;
    params.bitDepth = bits == 24 ? 8 : bits;
    return params;
}

Image::Image(std::shared_ptr<Page> page, int32_t kind, std::string filePath, bool compressed)
    : page_(std::move(page)), kind_(kind), compressed_(compressed && kind == KindMemory),
      filePath_(std::move(filePath)) {
    if (filePath_.empty()) return;
    const std::vector<uint8_t>& data = page_->bmp();
    FILE* file = std::fopen(filePath_.c_str(), "wb");
    if (file) {
        fileWritten_ = std::fwrite(data.data(), 1, data.size(), file) == data.size();
        fileWritten_ = std::fclose(file) == 0 && fileWritten_;
    }
    if (!fileWritten_) {
        std::remove(filePath_.c_str());
        filePath_.clear(); // handed out as bytes instead
    }
}

Image::~Image() {
    if (!filePath_.empty() && !keepFile_) std::remove(filePath_.c_str());
}

const std::vector<uint8_t>& Image::bytes() {
    if (kind_ != KindMemory) return page_->bmp();
    return compressed_ ? page_->group4() : page_->raster.rows;
}

void Image::addRef() {
    references_.fetch_add(1);
}

void Image::release() {
    if (references_.fetch_sub(1) == 1) delete this;
}

int32_t Image::pixelsPerLine() {
    return page_->raster.width;
}

int32_t Image::bytesPerLine() {
    if (kind_ == KindMemory) return describePage(*page_, compressed_).bytesPerLine;
    return static_cast<int32_t>((static_cast<size_t>(page_->raster.width) * page_->raster.bits + 31) / 32 *
                                4);
}

uint32_t Image::totalSize() {
    if (std::optional<int32_t> configured = Model::instance().takeStatus("totalSize"))
        return static_cast<uint32_t>(*configured);
    return static_cast<uint32_t>(bytes().size());
}

const uint8_t* Image::chunkAt(uint32_t offset, uint32_t* length) {
    if (std::optional<int32_t> configured = Model::instance().takeStatus("chunkAt");
        configured && *configured != 0) {
        if (length) *length = 0;
        return nullptr;
    }
    const std::vector<uint8_t>& data = bytes();
    if (offset >= data.size()) {
        if (length) *length = 0;
        return nullptr;
    }
    const uint32_t rest = static_cast<uint32_t>(data.size() - offset);
    if (length && (*length == 0 || *length > rest)) *length = rest;
    return data.data() + offset;
}

int32_t Image::copyTo(void* dest, size_t* length, uint32_t offset) {
    if (std::optional<int32_t> configured = Model::instance().takeStatus("copyTo");
        configured && *configured != 0)
        return StatusInvalid;
    const std::vector<uint8_t>& data = bytes();
    if (!dest || !length || offset > data.size()) return StatusInvalid;
    const size_t rest = data.size() - offset;
    if (*length > rest) *length = rest;
    std::memcpy(dest, data.data() + offset, *length);
    return StatusGood;
}

const char* Image::filePath() {
    return filePath_.c_str();
}

void Image::keepFile(bool keep) {
    keepFile_ = keep;
}

void Image::storeParams(ImageParams* params) {
    if (params) *params = describePage(*page_, compressed_);
}

void Image::prepareFile() {} // the file is complete once the image exists

uint32_t Image::dataOffset() {
    return 0;
}

} // namespace vlsane
