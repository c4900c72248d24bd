// OFD packages (a zip of XML parts describing fixed-layout pages) through libzip and pugixml.
// The writer puts each page in as one image object filling the page; the reader shows pages made
// that way, taking the first image object of each page.
#pragma once

#include "c_free.h"
#include "codec.h"
#include "ofd_layout.h"

#include <zip.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vl::imgfmt {

class AtomicTarget;
struct EncodedPage;

// The XML parts of a package of these pages, by their names in it: "OFD.xml", the document and its
// resources, the public resources when a page has words, and the content of every page from
// `firstContent` on. The package's identifier and date are the caller's, so that parts written at
// different times agree.
std::map<std::string, std::string> ofdXmlParts(const std::vector<OfdPageLayout>& pages,
                                               const std::string& documentId, const std::string& date,
                                               size_t firstContent = 0);

class OfdWriter {
public:
    // Throws 4 when the target's folder cannot take a new file.
    explicit OfdWriter(const std::string& target);
    ~OfdWriter();
    // Black-and-white pages are stored as PNG, grey and colour as JPEG of the given quality; the
    // physical box is pixels / dpi in millimetres (72 dpi when the resolution is unknown).
    // Words, when given, become invisible text objects over the image, so the page can be searched.
    void addPage(const ConstView& image, Resolution resolution, int jpegQuality,
                 const std::vector<TextBox>& words = {});
    // A page encoded before (a JPEG or PNG), taken as it is; throws 0x2001 for a page of another kind.
    void addEncodedPage(const EncodedPage& page);
    uint32_t pages() const { return uint32_t(pages_.size()); }
    // Writes the package and replaces the target; throws 4 when that fails.
    void commit();

private:
    void addImage(std::vector<uint8_t> image, bool png, uint32_t width, uint32_t height,
                  Resolution resolution, const std::vector<TextBox>& words);

    std::unique_ptr<AtomicTarget> file_;
    std::vector<OfdPageLayout> pages_;
    std::vector<std::vector<uint8_t>> images_; // of the pages, in order
};

class OfdDocument {
public:
    // Throws 9 when the file does not exist, 11 when it is no OFD package this reader understands.
    explicit OfdDocument(const std::string& path);
    OfdDocument(const OfdDocument&) = delete;
    OfdDocument& operator=(const OfdDocument&) = delete;
    uint32_t pageCount() const { return uint32_t(pages_.size()); }
    // A null sink reads the header only; the resolution follows from the physical box.
    PageInfo decode(uint32_t page, PageSink* sink);

private:
    struct Page {
        std::string imagePath;
        double widthMm = 0;
        double heightMm = 0;
    };
    std::vector<uint8_t> readEntry(const std::string& name) const;
    CPtr<zip_t, zip_discard> archive_;
    std::vector<Page> pages_;
};

} // namespace vl::imgfmt
