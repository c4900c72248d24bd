// OFD packages as libVLImgFmtOfd.so offers them: the page writer and reader over OfdWriter and
// OfdDocument, and the look into a zip archive that tells a package.
#include "format_libraries.h"

#include "c_free.h"
#include "ofd_package.h"

#include <zip.h>

namespace vl::imgfmt {

namespace {

// Pages only gather in memory inside ofd_ as they are added; the package is written by commit, so
// a writer dropped before that yields no package.
class OfdPageWriter : public PageWriter {
public:
    explicit OfdPageWriter(const std::string& target) : ofd_(target) {}
    void addPage(const ConstView& image, Resolution resolution, const SaveOptions& options) override {
        ofd_.addPage(image, resolution, options.jpegQuality);
    }
    void addPageWithText(const ConstView& image, Resolution resolution, const SaveOptions& options,
                         const std::vector<TextBox>& words) override {
        ofd_.addPage(image, resolution, options.jpegQuality, words);
    }
    void addEncodedPage(const EncodedPage& page) override { ofd_.addEncodedPage(page); }
    void commit() override { ofd_.commit(); }

private:
    OfdWriter ofd_;
};

// Opening parses the XML parts, so a bad package throws from the constructor. Pictures are read
// from the archive again at each info or decode call.
class OfdPageReader : public PageReader {
public:
    explicit OfdPageReader(const std::string& path) : ofd_(path) {}
    uint32_t pageCount() const override { return ofd_.pageCount(); }
    PageInfo info(uint32_t page) override { return ofd_.decode(page, nullptr); }
    PageInfo decode(uint32_t page, PageSink& sink) override { return ofd_.decode(page, &sink); }

private:
    OfdDocument ofd_;
};

std::unique_ptr<PageWriter> openWriter(const std::string& target) {
    return std::make_unique<OfdPageWriter>(target);
}

std::unique_ptr<PageReader> openReader(const std::string& path) {
    return std::make_unique<OfdPageReader>(path);
}

// Looks the name up in the zip directory and parses nothing, so a yes does not promise that the
// reader can open the package. A file that is no zip gives a null archive and the answer false.
bool isPackage(const std::string& path) {
    int error = 0;
    const CPtr<zip_t, zip_discard> archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
    return archive && zip_name_locate(archive.get(), "OFD.xml", ZIP_FL_NOCASE) >= 0;
}

} // namespace

const OfdLibrary& ofdLibraryTable() {
    // Built on the first call and shared by later ones, so the reference stays valid.
    static const OfdLibrary table{openWriter, openReader, isPackage, ofdXmlParts};
    return table;
}

} // namespace vl::imgfmt
