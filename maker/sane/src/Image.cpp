#include "Image.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Convert.h"
#include "LibraryResident.h"
#include "Model.h"

namespace vlsane {

namespace {

// Row buffers of generated pages, kept when a page goes for the pages that follow while a scan runs:
// the scanner feeds ahead of the application, and fresh memory for every page costs more than the
// copy of its rows. At most kKeptBytes are kept: the marks of a batch of fifty A4 pages at 300 dpi.
// Once no scan runs any more, what is kept goes back to the system, and so do the rows of pages that
// go later: a program that scanned does not keep a batch's worth of rows between its scans.
class RowBufferPool {
public:
    static constexpr size_t kKeptBytes = size_t(192) << 20;

    RowBytes take(size_t size) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->size() != size) continue;
            RowBytes found = std::move(*it);
            kept_.erase(it);
            keptBytes_ -= size;
            return found;
        }
        return RowBytes(size); // filled by the caller
    }

    void give(RowBytes&& buffer) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (scans_ == 0 || buffer.empty() || keptBytes_ + buffer.size() > kKeptBytes)
            return; // freed by the caller
        keptBytes_ += buffer.size();
        kept_.push_back(std::move(buffer));
    }

    void scanStarted() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++scans_;
    }

    void scanEnded() {
        std::vector<RowBytes> released; // freed when it goes, outside the lock
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (scans_ > 0) --scans_;
            if (scans_ > 0) return;
            released.swap(kept_);
            keptBytes_ = 0;
        }
    }

private:
    std::mutex mutex_;
    std::vector<RowBytes> kept_;
    size_t keptBytes_ = 0;
    int scans_ = 0; // scans running, of every scanner of the process
};

// Never destroyed: pages may go while the process ends.
RowBufferPool& rowBuffers() {
    return libraryResident<RowBufferPool>();
}

} // namespace

void rowBuffersScanStarted() {
    rowBuffers().scanStarted();
}

void rowBuffersScanEnded() {
    rowBuffers().scanEnded();
}

namespace {

// The last template made, kept for the pages that follow (of this scan and the next ones).
struct KeptTemplate {
    std::mutex mutex;
    std::shared_ptr<const PageTemplate> last;
};

// Never destroyed: the driver thread may still scan while the process ends.
KeptTemplate& keptTemplate() {
    return libraryResident<KeptTemplate>();
}

// Lets go of the kept template when this library is unloaded (a data source closes its driver and
// loads it again at the next open) or the process ends: the template, a page's size, would
// otherwise stay mapped with nothing left to reach it, once for every time the library was loaded.
struct TemplateRelease {
    ~TemplateRelease() {
        std::shared_ptr<const PageTemplate> released; // freed when it goes, outside the lock
        KeptTemplate& kept = keptTemplate();
        std::lock_guard<std::mutex> lock(kept.mutex);
        released.swap(kept.last);
    }
} templateRelease;

} // namespace

std::shared_ptr<const PageTemplate> pageTemplate(int width, int height, int bits, int dpi) {
    KeptTemplate* kept = &keptTemplate();
    std::lock_guard<std::mutex> lock(kept->mutex);
    std::shared_ptr<const PageTemplate>& last = kept->last;
    if (last && last->width == width && last->height == height && last->bits == bits && last->dpi == dpi)
        return last;
    auto made = std::make_shared<PageTemplate>();
    made->width = width;
    made->height = height;
    made->bits = bits;
    made->dpi = dpi;
    made->bmp.resize(bmpFileSize(width, height, bits)); // every byte written next
    writeBlankBmp(made->bmp.data(), width, height, bits, dpi);
    drawPageBody(bmpCanvas(made->bmp.data() + bmpPixelOffset(bits), 0, height, width, bits), height);
    last = std::move(made);
    return last;
}

Page::Page(Raster raster, int number, int side)
    : number(number), side(side), width_(raster.width), height_(raster.height), bits_(raster.bits),
      dpi_(raster.dpi), raster_(std::move(raster)) {
    std::call_once(rasterOnce_, [] {}); // the pixels are there
}

Page::Page(std::shared_ptr<const PageTemplate> shape, int number, int side, int markPage)
    : number(number), side(side), width_(shape->width), height_(shape->height), bits_(shape->bits),
      dpi_(shape->dpi), stride_(bmpStride(width_, bits_)), markPage_(markPage), template_(std::move(shape)) {
    std::vector<MarkArea> areas = pageMarkAreas(width_, height_);
    // The lowest rows come first in the BMP.
    std::sort(areas.begin(), areas.end(),
              [](const MarkArea& a, const MarkArea& b) { return a.endY > b.endY; });
    bool oneRowEach = bits_ == 8 || bits_ == 24;
    for (size_t i = 1; i < areas.size(); ++i)
        oneRowEach = oneRowEach && areas[i].endY <= areas[i - 1].firstY;
    const size_t pixelOffset = bmpPixelOffset(bits_);
    if (oneRowEach) {
        const size_t pixelBytes = static_cast<size_t>(bits_ / 8);
        for (const MarkArea& area : areas) {
            OwnRows own;
            own.offset = pixelOffset + static_cast<size_t>(height_ - area.endY) * stride_;
            own.rows = static_cast<size_t>(area.endY - area.firstY);
            own.begin = static_cast<size_t>(area.firstX) * pixelBytes;
            own.end = static_cast<size_t>(area.endX) * pixelBytes;
            own.repeated = true;
            own.bytes = RowBytes(own.end - own.begin);
            std::memcpy(own.bytes.data(), template_->bmp.data() + own.offset + own.begin, own.bytes.size());
            drawPageMarks(bmpSpanCanvas(own.bytes.data(), area.firstY, area.firstX, area.endX, width_, bits_),
                          height_, markPage_, side);
            ownRows_.push_back(std::move(own));
        }
        return;
    }
    // Whole rows: the bands of rows of the areas, merged where they meet.
    std::vector<std::pair<int, int>> bands;
    for (const MarkArea& area : areas) {
        if (!bands.empty() && area.endY >= bands.back().first) {
            bands.back().first = std::min(bands.back().first, area.firstY);
            continue;
        }
        bands.emplace_back(area.firstY, area.endY);
    }
    for (const std::pair<int, int>& band : bands) {
        OwnRows own;
        own.offset = pixelOffset + static_cast<size_t>(height_ - band.second) * stride_;
        own.rows = static_cast<size_t>(band.second - band.first);
        own.end = stride_;
        own.pooled = true;
        own.bytes = rowBuffers().take(own.rows * stride_);
        std::memcpy(own.bytes.data(), template_->bmp.data() + own.offset, own.bytes.size());
        drawPageMarks(bmpCanvas(own.bytes.data(), band.first, band.second, width_, bits_), height_, markPage_,
                      side);
        ownRows_.push_back(std::move(own));
    }
}

Page::~Page() {
    for (OwnRows& own : ownRows_)
        if (own.pooled) rowBuffers().give(std::move(own.bytes));
}

size_t Page::rowsSize() const {
    return (static_cast<size_t>(width_) * bits_ + 7) / 8 * static_cast<size_t>(height_);
}

const Raster& Page::raster() {
    std::call_once(rasterOnce_,
                   [this] { raster_ = generatePage(width_, height_, bits_, dpi_, markPage_, side); });
    return raster_;
}

const std::vector<uint8_t>& Page::wholeBmp() {
    std::call_once(bmpOnce_, [this] { bmp_ = encodeBmp(raster()); });
    return bmp_;
}

size_t Page::bmpSize() {
    return template_ ? template_->bmp.size() : wholeBmp().size();
}

const uint8_t* Page::bmpChunk(size_t offset, size_t& length) {
    if (!template_) {
        const std::vector<uint8_t>& bmp = wholeBmp();
        if (offset >= bmp.size()) return nullptr;
        length = bmp.size() - offset;
        return bmp.data() + offset;
    }
    const size_t size = template_->bmp.size();
    if (offset >= size) return nullptr;
    const uint8_t* shared = template_->bmp.data() + offset;
    for (const OwnRows& own : ownRows_) {
        const size_t past = own.offset + own.rows * stride_;
        if (offset >= past) continue;
        if (offset < own.offset) {
            length = own.offset + own.begin - offset;
            return shared;
        }
        const size_t row = (offset - own.offset) / stride_;
        const size_t column = (offset - own.offset) % stride_;
        if (column < own.begin) {
            length = own.begin - column;
            return shared;
        }
        if (column >= own.end) { // on to the own bytes of the next row, or to the end of these rows
            length = stride_ - column + (row + 1 < own.rows ? own.begin : 0);
            return shared;
        }
        const size_t ownWidth = own.end - own.begin;
        if (!own.repeated && ownWidth == stride_) { // whole rows lie together
            length = past - offset;
            return own.bytes.data() + (offset - own.offset);
        }
        length = own.end - column;
        return own.bytes.data() + (own.repeated ? 0 : row * ownWidth) + (column - own.begin);
    }
    length = size - offset;
    return shared;
}

const std::vector<uint8_t>& Page::group4() {
    std::call_once(group4Once_, [this] {
        if (!encodeGroup4(raster(), group4_)) group4_.clear();
    });
    return group4_;
}

ImageParams describePage(const Page& page, bool compressed) {
    const int bits = compressed ? 1 : page.bits();
    ImageParams params{};
    params.format = bits == 24 ? 1 : 0;
    params.pageNumber = page.number;
    params.bytesPerLine = static_cast<int32_t>((static_cast<size_t>(page.width()) * bits + 7) / 8);
    params.pixelsPerLine = page.width();
    params.lines = page.height();
    params.bitDepth = bits == 24 ? 8 : bits;
    return params;
}

Image::Image(std::shared_ptr<Page> page, int32_t kind, std::string filePath, bool compressed)
    : page_(std::move(page)), kind_(kind), compressed_(compressed && kind == KindMemory),
      filePath_(std::move(filePath)) {
    if (filePath_.empty()) return;
    FILE* file = std::fopen(filePath_.c_str(), "wb");
    if (file) {
        fileWritten_ = true;
        size_t length = 0;
        for (size_t offset = 0; fileWritten_; offset += length) {
            const uint8_t* chunk = page_->bmpChunk(offset, length);
            if (!chunk) break;
            fileWritten_ = std::fwrite(chunk, 1, length, file) == length;
        }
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

size_t Image::size() {
    if (kind_ != KindMemory) return page_->bmpSize();
    return compressed_ ? page_->group4().size() : page_->raster().rows.size();
}

const uint8_t* Image::chunk(size_t offset, size_t& length) {
    if (kind_ != KindMemory) return page_->bmpChunk(offset, length);
    const std::vector<uint8_t>& data = compressed_ ? page_->group4() : page_->raster().rows;
    if (offset >= data.size()) return nullptr;
    length = data.size() - offset;
    return data.data() + offset;
}

void Image::addRef() {
    references_.fetch_add(1);
}

void Image::release() {
    if (references_.fetch_sub(1) == 1) delete this;
}

int32_t Image::pixelsPerLine() {
    return page_->width();
}

int32_t Image::bytesPerLine() {
    if (kind_ == KindMemory) return describePage(*page_, compressed_).bytesPerLine;
    return static_cast<int32_t>(bmpStride(page_->width(), page_->bits()));
}

uint32_t Image::totalSize() {
    if (std::optional<int32_t> configured = Model::instance().statuses().take("totalSize"))
        return static_cast<uint32_t>(*configured);
    return static_cast<uint32_t>(size());
}

const uint8_t* Image::chunkAt(uint32_t offset, uint32_t* length) {
    if (std::optional<int32_t> configured = Model::instance().statuses().take("chunkAt");
        configured && *configured != 0) {
        if (length) *length = 0;
        return nullptr;
    }
    size_t run = 0;
    const uint8_t* data = chunk(offset, run);
    if (!data) {
        if (length) *length = 0;
        return nullptr;
    }
    const uint32_t rest = static_cast<uint32_t>(std::min<size_t>(run, UINT32_MAX));
    if (length && (*length == 0 || *length > rest)) *length = rest;
    return data;
}

int32_t Image::copyTo(void* dest, size_t* length, uint32_t offset) {
    if (std::optional<int32_t> configured = Model::instance().statuses().take("copyTo");
        configured && *configured != 0)
        return StatusInvalid;
    const size_t total = size();
    if (!dest || !length || offset > total) return StatusInvalid;
    *length = std::min(*length, total - offset);
    auto* to = static_cast<uint8_t*>(dest);
    for (size_t done = 0, run = 0; done < *length; done += run) {
        const uint8_t* from = chunk(offset + done, run);
        if (!from) return StatusInvalid;
        run = std::min(run, *length - done);
        std::memcpy(to + done, from, run);
    }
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
