// A multi-page OFD that is its own journal: written straight into a new file, a zip written by our
// own code (libzip writes a package anew into a temporary file whenever it is closed). Each page
// appends its picture, its content, and the document and its resources listing every page so far
// as local entries, then the central directory of the newest entry of each name and its end record,
// which the next page writes over; so the file is a whole package of the pages so far after every
// page. Grey and colour pictures are the JPEG of the given quality, black-and-white ones PNG, stored;
// the XML parts are deflated. The writer keeps the pages' layouts and the entries' places, no page.
#pragma once

#include "codec.h"
#include "journal_file.h"
#include "ofd_layout.h"

#include <map>
#include <string>
#include <vector>

namespace vl::imgfmt {

class OfdJournalWriter {
public:
    // Creates the file, never over one that is there: throws 4 (12 on a full disk) when it cannot.
    explicit OfdJournalWriter(const std::string& path);
    // A page that fails leaves the pages before it as they were, and nothing more is written.
    void addPage(const ConstView& image, Resolution resolution, int jpegQuality);
    uint32_t pages() const { return uint32_t(layouts_.size()); }
    // Syncs the file; throws 0x2001 when no page was added, 4 when the sync fails.
    void commit();

    // An entry of the package as its central directory lists it.
    struct Entry {
        uint64_t offset = 0; // of its local header
        uint32_t crc = 0;
        uint32_t storedSize = 0;
        uint32_t size = 0;
        uint16_t method = 0; // 0 stored, 8 deflated
        uint16_t time = 0;
        uint16_t date = 0;
    };

private:
    JournalFile file_;
    std::string documentId_;
    std::string date_;
    std::vector<OfdPageLayout> layouts_;
    std::vector<std::string> names_;       // the entries' names in the order first written
    std::map<std::string, Entry> entries_; // the newest entry of each name
};

// Completes a journal whose writer never committed (its process ended, or the file was cut short):
// the file is cut back after the last page whose entries are whole (their checksums right), and
// the central directory of those entries is written after it; synced. Answers the numbers (from 0)
// of the pages lost (the one begun after, if any); `pages` receives the pages kept. Throws 9 when
// the file is missing, 4 when it cannot be completed.
std::vector<uint32_t> completeOfdJournal(const std::string& path, uint32_t& pages);

} // namespace vl::imgfmt
