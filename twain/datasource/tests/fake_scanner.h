// A scanner object and image of our own, for driving vorlan_ds directly with answers the simulated
// scanner never gives (oversized chunks, a zero row size, a zero resolution).
#pragma once

#include "sane_driver.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace dstest {

// A page whose bytes and answers the test sets through the public fields. It is never deleted from
// here: addRef and release only move the counter, so the object may live on the test's stack and
// be examined after the source has let it go.
class FakeImage : public vlsane::ScannedImage {
public:
    std::vector<std::uint8_t> data;
    std::uint32_t chunkSize = 100; // bytes really handed per chunk
    std::uint32_t overclaim = 0;   // added to the length each chunk claims
    // Answered both as pixels and as bytes per line, which fits one byte per pixel. Setting it to
    // 0 gives the zero row size in both answers and in imageParams.
    std::int32_t rowBytes = 10;
    // Starts at 1 for the holder that made the image. Back at 1 after a transfer means every
    // reference taken was also given back.
    int references = 1;

    void addRef() override { ++references; }
    void release() override { --references; }
    std::int32_t pixelsPerLine() override { return rowBytes; }
    std::int32_t bytesPerLine() override { return rowBytes; }
    std::uint32_t totalSize() override { return static_cast<std::uint32_t>(data.size()); }
    // Walks the data in steps of chunkSize and ends with null. With 250 bytes and chunks of 100,
    // offsets 0, 100 and 200 give lengths 100, 100 and 50, and offset 250 gives null. An overclaim
    // of 50 makes the last chunk claim 100 bytes while only 50 are left in data.
    const std::uint8_t* chunkAt(std::uint32_t offset, std::uint32_t* length) override {
        if (offset >= data.size()) return nullptr;
        const auto rest = static_cast<std::uint32_t>(data.size() - offset);
        *length = std::min(rest, chunkSize) + overclaim;
        return data.data() + offset;
    }
    // The length is the room in dest on entry and the bytes copied on return. An offset equal to
    // the data size is accepted and copies nothing. Only an offset beyond it is refused, and the
    // length is then left as it was.
    std::int32_t copyTo(void* dest, std::size_t* length, std::uint32_t offset) override {
        if (offset > data.size()) return vlsane::StatusInvalid;
        *length = std::min<std::size_t>(*length, data.size() - offset);
        std::memcpy(dest, data.data() + offset, *length);
        return 0;
    }
    const char* filePath() override { return ""; }
    void keepFile(bool) override {}
    void storeParams(vlsane::ImageParams*) override {}
    void prepareFile() override {}
    std::uint32_t dataOffset() override { return 0; }
};

// A scanner that is online with paper loaded and holds at most one page. Starting a scan succeeds
// but makes no page: what can be taken is what the test put in image.
class FakeScanner : public vlsane::ScannerInterface {
public:
    // Not owned: the scanner has no code that frees it, so the test keeps the image alive for as
    // long as the scanner may be used.
    FakeImage* image = nullptr; // the one queued image, or none
    // Reported as the resolution by imageParams; 0 gives the zero resolution case.
    std::int32_t dpi = 200;
    // Counts the calls of removeImage. Any value but 0 also empties the queue, so a test can check
    // both that the page was removed and that it happened once.
    int removed = 0;

    void release() override {}
    std::int32_t startScan() override { return 0; }
    void stopScan() override {}
    void setEventCallback(vlsane::EventCallback, void*) override {}
    std::int32_t imageCount(std::int32_t) override { return image && removed == 0 ? 1 : 0; }
    // Taking the page adds a reference for the caller, so the count goes from 1 to 2 until the
    // caller releases it. The page stays queued and can be taken again until removeImage is
    // called.
    vlsane::ScannedImage* takeImage(std::int32_t) override {
        if (!image || removed) return nullptr;
        image->addRef();
        return image;
    }
    // Each out pointer may be null and is then skipped. The answer depends on image alone and not
    // on removed, so the parameters can still be read after the page was removed.
    bool imageParams(vlsane::ImageParams* params, std::size_t* size, std::int32_t* resolution) override {
        if (!image) return false;
        if (params) {
            *params = vlsane::ImageParams{1, 1, image->rowBytes, image->rowBytes, 10, 8};
        }
        if (size) *size = image->data.size();
        if (resolution) *resolution = dpi;
        return true;
    }
    bool isOnline() override { return true; }
    bool isFeederLoaded() override { return true; }
    std::int32_t lastError() override { return vlsane::StatusNoDocuments; }
    // Counts the call whichever image is passed, and gives back no reference; that remains the
    // caller's part.
    void removeImage(vlsane::ScannedImage*) override { ++removed; }
    bool queryOptionDescriptor(std::int32_t, std::int32_t*, std::int32_t*, std::intptr_t) override {
        return false;
    }
    bool writeOptionString(std::int32_t, const char*, std::int32_t*) override { return false; }
    std::int32_t enumerateOptionValues(std::int32_t, vlsane::OptionValueCallback, void*) override {
        return vlsane::StatusUnsupported;
    }
    std::int32_t setOptionValue(std::int32_t, void*) override { return vlsane::StatusUnsupported; }
    std::int32_t convertImage(vlsane::ConvertRecord*) override { return vlsane::StatusUnsupported; }
    bool showSettingsUi(void*, bool, bool) override { return false; }
    void prepareScan(void*, bool) override {}
    void closeUi() override {}
    bool hasIndicators() override { return true; }
    void setXferMech(std::uint16_t) override {}
    void setCompression(std::uint16_t, std::int32_t) override {}
    // Success with a length of 0 stands for a driver that has no custom data, as opposed to one
    // that fails. The length pointer must not be null.
    std::int32_t getCustomData(void*, std::uint32_t* length) override {
        *length = 0;
        return 0;
    }
    std::int32_t setCustomData(const void*, std::uint32_t) override { return 0; }
    // The option ids from here on are all 0. None of them leads anywhere, since the option calls
    // above refuse whatever id they are given.
    std::int32_t borderDetectionOptionId() override { return 0; }
    std::int32_t resolutionOptionId() override { return 0; }
    std::int32_t deskewOptionId() override { return 0; }
    std::int32_t brightnessOptionId() override { return 0; }
    std::int32_t contrastOptionId() override { return 0; }
    std::int32_t gammaOptionId() override { return 0; }
    std::int32_t optionId8092() override { return 0; }
    std::int32_t doubleFeedOptionId() override { return 0; }
    std::int32_t scanCountOptionId() override { return 0; }
    std::int32_t optionId8107() override { return 0; }
    std::int32_t autoScanOptionId() override { return 0; }
    std::int32_t optionId8113() override { return 0; }
    std::int32_t autoColorOptionId() override { return 0; }
    std::int32_t colorModeOptionId() override { return 0; }
    std::int32_t optionId8022() override { return 0; }
    std::int32_t paperSizeOptionId() override { return 0; }
    std::int32_t orientationOptionId() override { return 0; }
    std::int32_t autoSizeOptionId() override { return 0; }
    std::int32_t optionId8106() override { return 0; }
    std::int32_t rotationOptionId() override { return 0; }
    std::int32_t duplexOptionId() override { return 0; }
    std::int32_t optionId8097() override { return 0; }
    std::int32_t discardBlankOptionId() override { return 0; }
    std::int32_t optionId8091() override { return 0; }
    std::int32_t optionId8037() override { return 0; }
    std::int32_t filterOptionId() override { return 0; }
    std::int32_t optionId8007() override { return 0; }
    std::int32_t imageFileFormatOptionId() override { return 0; }
    std::int32_t serialNumberOptionId() override { return 0; }
    std::int32_t optionId8111() override { return 0; }
    std::int32_t optionId8114() override { return 0; }
    std::int32_t optionId8105() override { return 0; }
    std::int32_t optionId8104() override { return 0; }
    std::int32_t optionId8025() override { return 0; }
    std::int32_t optionId8200() override { return 0; }
};

} // namespace dstest
