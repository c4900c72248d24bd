// Scanned pages in the scanner's queue and the image objects that hand them out.
#ifndef VLSANE_IMAGE_H
#define VLSANE_IMAGE_H

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Raster.h"
#include "sane_driver.h"

namespace vlsane {

struct Page {
    Raster raster;
    int number = 0; // 1-based image number in its scan
    int side = 0;   // 0 front, 1 back

    const std::vector<uint8_t>& bmp();    // made on first use
    const std::vector<uint8_t>& group4(); // Group 4 data of the page, made on first use

private:
    std::once_flag bmpOnce_;
    std::vector<uint8_t> bmp_;
    std::once_flag group4Once_;
    std::vector<uint8_t> group4_;
};

class Image final : public ScannedImage {
public:
    // For KindFile with a path, the BMP is written to filePath now. A compressed memory image
    // holds the page's Group 4 data.
    Image(std::shared_ptr<Page> page, int32_t kind, std::string filePath, bool compressed = false);

    const std::shared_ptr<Page>& page() const { return page_; }
    bool fileWritten() const { return fileWritten_; }

    void addRef() override;
    void release() override;
    int32_t pixelsPerLine() override;
    int32_t bytesPerLine() override;
    uint32_t totalSize() override;
    const uint8_t* chunkAt(uint32_t offset, uint32_t* length) override;
    int32_t copyTo(void* dest, size_t* length, uint32_t offset) override;
    const char* filePath() override;
    void keepFile(bool keep) override;
    void storeParams(ImageParams* params) override;
    void prepareFile() override;
    uint32_t dataOffset() override;

private:
    ~Image();
    const std::vector<uint8_t>& bytes();

    std::shared_ptr<Page> page_;
    int32_t kind_;
    bool compressed_;
    std::string filePath_;
    bool fileWritten_ = false;
    std::atomic<int> references_{1};
    std::atomic<bool> keepFile_{false};
};

// Describes a page as ImageParams does; compressed: as the black-and-white page it is sent as.
ImageParams describePage(const Page& page, bool compressed = false);

} // namespace vlsane

#endif
