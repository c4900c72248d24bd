// DG_IMAGE / DAT_IMAGENATIVEXFER and DAT_IMAGEMEMXFER: the next page as one DIB in DSM memory, or
// in strips of whole rows into buffers the application provides, resumable across calls. Pixels are
// copied straight from the driver's chunks, never decoded or copied twice.
#include "vorlan_ds.h"

#include "image_ref.h"

#include "twpp/memory.h"

#include <algorithm>
#include <cstring>

namespace {

// Size of the BMP file header in front of the packed DIB.
constexpr std::uint32_t kBmpFileHeaderSize = 14;

Twpp::Result failure(Twpp::ConditionCode condition) {
    return Twpp::Result::failure(condition);
}

// Copies bytes [from, total) of the image into dest; false when the driver gives less than that.
bool copyChunks(vlsane::ScannedImage& image, std::uint32_t from, std::uint32_t total, std::uint8_t* dest) {
    std::uint32_t offset = from;
    while (offset < total) {
        std::uint32_t length = total - offset;
        const std::uint8_t* chunk = image.chunkAt(offset, &length);
        if (!chunk || length == 0) return false;
        length = std::min(length, total - offset); // never more than what remains of the block
        std::memcpy(dest + (offset - from), chunk, length);
        offset += length;
    }
    return true;
}

} // namespace

// DG_IMAGE / DAT_IMAGENATIVEXFER / MSG_GET
Twpp::Result vorlan_ds::imageNativeXferGet(const Twpp::Identity&, TW_HANDLE& handle) {
    if (!scanner_) return failure(Twpp::ConditionCode::SeqError);
    if (scanner_->imageCount(-1) <= 0) return noImageResult();
    vlds::ImageRef image(scanner_->takeImage(vlsane::KindNative));
    if (!image) return failure(Twpp::ConditionCode::SeqError);

    handle = nullptr;
    const std::uint32_t total = image->totalSize();
    // No room for a file header: nothing to hand over; the page stays queued.
    if (total < kBmpFileHeaderSize) return failure(Twpp::ConditionCode::Bummer);
    // The copy writes the block whole but for the last 14 bytes (the file header's length), which
    // are zeroed here: the manager's memory may come as it was left, and zero-filling the page's
    // bytes first would write them twice.
    Twpp::MemHandle block(Twpp::memAllocate(total));
    {
        Twpp::LockedData locked(block.get());
        if (!copyChunks(*image, kBmpFileHeaderSize, total, locked.bytes()))
            return failure(Twpp::ConditionCode::Bummer); // the block is freed, the page stays queued
        std::memset(locked.bytes() + (total - kBmpFileHeaderSize), 0, kBmpFileHeaderSize);
    }
    handle = block.release();
    scanner_->removeImage(image.get());
    return Twpp::Result(Twpp::ConditionCode::Success, Twpp::ReturnCode::XferDone);
}

// DG_IMAGE / DAT_IMAGEMEMXFER / MSG_GET
Twpp::Result vorlan_ds::imageMemXferGet(const Twpp::Identity&, TW_IMAGEMEMXFER& mem) {
    if (!scanner_) return failure(Twpp::ConditionCode::SeqError);
    const bool resumed = static_cast<bool>(keptImage_);
    if (!resumed && scanner_->imageCount(-1) <= 0) return noImageResult();

    // A fresh image is owned by this call from the start; a kept one stays kept until the strip
    // can be made.
    vlds::ImageRef taken;
    std::uint32_t offset = keptOffset_;
    if (!resumed) {
        taken.reset(scanner_->takeImage(vlsane::KindMemory));
        if (!taken) return failure(Twpp::ConditionCode::SeqError);
        offset = taken->dataOffset();
    }
    vlsane::ScannedImage* const image = resumed ? keptImage_.get() : taken.get();

    // Destination: a DSM handle locked for the copy, or a plain pointer; either way Length bytes long.
    Twpp::LockedData locked((mem.Memory.Flags & TWMF_HANDLE) ? mem.Memory.TheMem : nullptr);
    std::uint8_t* dest =
        (mem.Memory.Flags & TWMF_HANDLE) ? locked.bytes() : static_cast<std::uint8_t*>(mem.Memory.TheMem);
    const std::uint32_t length = mem.Memory.Length;
    const std::int32_t bytesPerLine = image->bytesPerLine();
    // No buffer or no row size: nothing can be divided into rows. A kept image stays kept.
    if (!dest || bytesPerLine <= 0) return failure(Twpp::ConditionCode::Bummer);
    const auto rowBytes = static_cast<std::uint32_t>(bytesPerLine);
    const std::uint32_t rows = length / rowBytes;
    if (rows == 0) return failure(Twpp::ConditionCode::BadValue);

    // From here this call holds the image's reference.
    if (resumed) {
        taken = std::move(keptImage_);
        keptOffset_ = 0;
    } else if (flowRecord_) {
        image->storeParams(flowRecord_.get());
    }

    const std::uint32_t total = image->totalSize();
    mem.BytesPerRow = rowBytes;
    mem.Columns = static_cast<TW_UINT32>(image->pixelsPerLine());
    mem.Rows = rows;
    mem.XOffset = 0;
    mem.YOffset = offset / rowBytes;
    mem.Compression = compression_;

    const auto copyRefused = [] {
        return Twpp::Result(Twpp::ConditionCode::Bummer, Twpp::ReturnCode::XferDone);
    };
    if (compression_ != 0) {
        std::size_t n = offset < total ? std::min(length, total - offset) : 0;
        if (image->copyTo(dest, &n, offset) != 0) return copyRefused(); // released; stays queued
        mem.BytesWritten = static_cast<TW_UINT32>(n);
        offset += static_cast<std::uint32_t>(n);
    } else {
        std::size_t n = static_cast<std::size_t>(rows) * rowBytes;
        if (image->copyTo(dest, &n, offset) != 0) return copyRefused(); // released; stays queued
        mem.Rows = static_cast<TW_UINT32>(n / rowBytes);
        mem.BytesWritten = mem.Rows * rowBytes;
        offset += mem.BytesWritten;
        // Only whole rows are handed out; a driver that gives less than one row gives nothing usable.
        if (mem.BytesWritten == 0 && offset < total) return copyRefused();
    }

    if (offset < total) {
        keptImage_ = std::move(taken);
        keptOffset_ = offset;
        return Twpp::Result::success();
    }
    scanner_->removeImage(image);
    return Twpp::Result(Twpp::ConditionCode::Success, Twpp::ReturnCode::XferDone);
}
