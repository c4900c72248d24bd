/*
 * Holds a decoded page in separately mapped blocks of rows, and provides the size limit and
 * resolution conversions that codecs share. Asking for a row maps its block on first use. Moving
 * the page out copies or converts the rows in order and unmaps each block as soon as its last row
 * is done, which keeps the overlap between the two copies small.
 */
#include "codec.h"

#include "errors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/mman.h>

namespace vl::imgfmt {

namespace {

// Rows are taken in blocks of about this size: small against a page, large enough that a block is
// asked of the system rarely.
constexpr size_t kRowBlockBytes = size_t(4) << 20;

} // namespace

// Maps nothing yet. With a stride of 4096 a block holds 1024 rows, so 2500 rows need 3 blocks. A
// row wider than the block size still gets a block of its own.
PageRows::PageRows(uint32_t width, uint32_t height, PixelType type)
    : width_(width), height_(height), type_(type), stride_(alignedRowBytes(type, width)) {
    rowsPerBlock_ = uint32_t(
        std::max<size_t>(std::min<size_t>(kRowBlockBytes / std::max<size_t>(stride_, 1), height), 1));
    blockBytes_ = stride_ * rowsPerBlock_;
    blocks_.assign((size_t(height) + rowsPerBlock_ - 1) / rowsPerBlock_, nullptr);
}

PageRows::PageRows(PageRows&& other) noexcept {
    *this = std::move(other);
}

PageRows& PageRows::operator=(PageRows&& other) noexcept {
    if (this == &other) return *this;
    // Must come before the fields are overwritten, since unmapping needs the old block size.
    release();
    width_ = other.width_;
    height_ = other.height_;
    type_ = other.type_;
    stride_ = other.stride_;
    rowsPerBlock_ = other.rowsPerBlock_;
    blockBytes_ = other.blockBytes_;
    blocks_ = std::move(other.blocks_);
    other.blocks_.clear();
    return *this;
}

PageRows::~PageRows() {
    release();
}

void PageRows::release() {
    for (uint8_t*& block : blocks_) {
        // Blocks are mapped on their own, so that each goes back to the system when given back.
        if (block) ::munmap(block, blockBytes_);
        block = nullptr;
    }
}

uint8_t* PageRows::row(uint32_t y) {
    if (y >= height_) fail(kFormatError, "row beyond the page");
    // Taken by reference, so the new mapping is remembered for later rows of the block.
    uint8_t*& block = blocks_[y / rowsPerBlock_];
    if (!block) {
        // Fresh anonymous pages read as zero.
        void* memory =
            ::mmap(nullptr, blockBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) fail(kOutOfMemory, "no memory for the page's rows");
        block = static_cast<uint8_t*>(memory);
    }
    return block + size_t(y % rowsPerBlock_) * stride_;
}

void PageRows::moveInto(const MutableView& out) {
    if (out.width != width_ || out.height != height_) fail(kFormatError, "page size changed");
    // Stands in for rows of blocks that were never mapped, so reading them takes no page memory.
    const std::vector<uint8_t> zero(stride_, 0);
    const size_t used = packedRowBytes(type_, width_);
    for (uint32_t y = 0; y < height_; ++y) {
        uint8_t* const block = blocks_[y / rowsPerBlock_];
        const uint8_t* in = block ? block + size_t(y % rowsPerBlock_) * stride_ : zero.data();
        if (out.type == type_)
            std::memcpy(out.row(y), in, used);
        else
            convertRow(in, type_, out.row(y), out.type, width_);
        // The last block may be only partly used, hence the second test.
        const bool lastOfBlock = (y + 1) % rowsPerBlock_ == 0 || y + 1 == height_;
        if (lastOfBlock && block) {
            ::munmap(block, blockBytes_);
            blocks_[y / rowsPerBlock_] = nullptr;
        }
    }
}

// Both sides are limited before multiplying, so the product cannot overflow. At width 65536,
// height 6103 passes and 6104 fails.
void checkImageSize(uint64_t width, uint64_t height) {
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
        width * height > kMaxImagePixels)
        fail(kBadData, "image size out of range");
}

uint32_t dpiFromDotsPerMetre(double perMetre) {
    // Written as a negation so that NaN also gives 0.
    if (!(perMetre > 0) || perMetre > 1e9) return 0;
    return uint32_t(std::lround(perMetre * 0.0254));
}

uint32_t dotsPerMetreFromDpi(uint32_t dpi) {
    // 300 dpi becomes 11811 per metre, which dpiFromDotsPerMetre turns back into 300.
    return uint32_t(std::lround(dpi / 0.0254));
}

} // namespace vl::imgfmt
