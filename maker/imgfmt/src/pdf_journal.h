// A multi-page PDF that is its own journal: written straight into a new file, each page appended as
// an incremental update (the page's image, its content and the page, a new page tree, a
// cross-reference section chained to the one before, the trailer and the end-of-file mark), so that
// the file is a whole document of the pages so far after every page and holds nothing of a page
// but the bytes the document keeps of it. Grey and colour pages are the JPEG of the given quality,
// black-and-white pages CCITT group 4 (encoded by libtiff). The writer keeps no page in memory
// once it is written: only the offsets of the objects of the update being written and the page
// tree's list.
#pragma once

#include "codec.h"
#include "journal_file.h"

#include <string>
#include <vector>

namespace vl::imgfmt {

class PdfJournalWriter {
public:
    // Creates the file, never over one that is there: throws 4 (12 on a full disk) when it cannot.
    explicit PdfJournalWriter(const std::string& path);
    // The page measures pixels x 72 / dpi points (72 dpi when the resolution is unknown). A page
    // that fails leaves the pages before it as they were, and nothing more is written.
    void addPage(const ConstView& image, Resolution resolution, int jpegQuality);
    uint32_t pages() const { return uint32_t(pageObjects_.size()); }
    // Syncs the file; throws 0x2001 when no page was added, 4 when the sync fails.
    void commit();

private:
    void appendUpdate(const std::string& imageDictionary, const uint8_t* data, size_t size, uint32_t width,
                      uint32_t height, Resolution resolution);

    JournalFile file_;
    std::vector<uint32_t> pageObjects_; // the page tree's kids
    uint64_t lastXref_ = 0;             // where the last update's cross-reference section starts
};

// Completes a journal whose writer never committed (its process ended, or the file was cut short):
// the file is cut back after its last whole update and synced. Answers the numbers (from 0) of the
// pages lost (the one begun after the last whole update, if any); `pages` receives the pages kept.
// Throws 9 when the file is missing, 4 when it cannot be cut.
std::vector<uint32_t> completePdfJournal(const std::string& path, uint32_t& pages);

} // namespace vl::imgfmt
