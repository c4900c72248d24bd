// Scanned pages in the scanner's queue and the image objects that hand them out.
#ifndef VLSANE_IMAGE_H
#define VLSANE_IMAGE_H

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HugePageAllocator.h"
#include "Raster.h"
#include "sane_driver.h"

namespace vlsane {

// What every generated page of one shape shares: its BMP file without the page's own marks.
struct PageTemplate {
    int width = 0;
    int height = 0;
    int bits = 24;
    int dpi = 200;
    std::vector<uint8_t, HugePageAllocator<uint8_t>> bmp;
};

// Rows of a page of its own, copied from its template and drawn on.
using RowBytes = std::vector<uint8_t, HugePageAllocator<uint8_t>>;

// The row buffers of generated pages are kept for later pages only while a scan runs: a scanner
// tells when its scan starts and when it ends (each end after its start, once).
void rowBuffersScanStarted();
void rowBuffersScanEnded();

// The template of the shape; the last one made is kept for the pages that follow.
std::shared_ptr<const PageTemplate> pageTemplate(int width, int height, int bits, int dpi);

// A page in the scanner's queue. A page given as pixels (a sample or blank page) makes its BMP on
// first use. A generated page is its shape's template with only its marks of its own, so that no
// page is drawn, encoded or copied whole; its pixels are drawn on first use. A mark fills its area
// alike in every row, so a page holds one row of each (a few KB however many pages the scanner
// feeds ahead); where marks cannot be kept that way (areas whose rows meet, pixels of 1 bit that share
// bytes with the template's) it holds the whole rows of its marks.
class Page {
public:
    Page(Raster raster, int number, int side);
    // markPage: the number the page's mark carries (its sheet).
    Page(std::shared_ptr<const PageTemplate> shape, int number, int side, int markPage);
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    const int number; // 1-based image number in its scan
    const int side;   // 0 front, 1 back

    int width() const { return width_; }
    int height() const { return height_; }
    int bits() const { return bits_; }
    int dpi() const { return dpi_; }
    size_t rowsSize() const; // bytes of the unpadded top-down rows

    const Raster& raster();               // made on first use for a generated page
    const std::vector<uint8_t>& group4(); // Group 4 data of the page, made on first use
    size_t bmpSize();
    // The BMP's bytes from `offset` on that lie together in memory (`length` of them); null past the end.
    const uint8_t* bmpChunk(size_t offset, size_t& length);

private:
    // Rows of the BMP whose bytes [begin, end) are the page's own; the rest of them is the template's.
    struct OwnRows {
        size_t offset = 0; // in the BMP, of the first (lowest) row
        size_t rows = 0;
        size_t begin = 0; // within each row
        size_t end = 0;
        bool repeated = false; // bytes hold one row's own bytes, which every row has; else each row's
        bool pooled = false;   // bytes came from the pool of row buffers and go back to it
        RowBytes bytes;
    };

    const std::vector<uint8_t>& wholeBmp(); // of a page given as pixels

    int width_ = 0;
    int height_ = 0;
    int bits_ = 24;
    int dpi_ = 200;
    size_t stride_ = 0; // of the BMP's rows
    int markPage_ = 0;
    std::shared_ptr<const PageTemplate> template_;
    std::vector<OwnRows> ownRows_; // in BMP order
    std::once_flag rasterOnce_;
    Raster raster_;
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
    size_t size(); // of the data handed out
    // The data from `offset` on that lies together in memory (`length` bytes); null past the end.
    const uint8_t* chunk(size_t offset, size_t& length);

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
