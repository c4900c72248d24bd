// The file of a multi-page document that is its own journal (PDF, GIF): created new, written
// straight, each page appended as it comes, so that after every page the file is a whole document
// of the pages so far. A page that fails is cut off again and nothing more reaches the file; what a
// killed writer left after its last whole page is cut off by the format's completion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace vl::imgfmt {

class JournalFile {
public:
    // Creates the file, never over one that is there: throws 4 (12 on a full disk) when it cannot.
    explicit JournalFile(const std::string& path);
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    const std::string& path() const { return path_; }
    // The bytes the document holds so far (what a page appended ends at).
    uint64_t end() const { return end_; }
    // Appends at end(); a failure cuts the page begun off (failPage).
    void append(const void* data, size_t size);
    void append(const std::string& text) { append(text.data(), text.size()); }
    // Writes bytes over the document's own at an offset before end() (a field of its header); end()
    // stays. A failure cuts the page begun off.
    void writeAt(uint64_t offset, const void* data, size_t size);
    // The pages so far are whole once `trailer` (what ends the document, which the next page writes
    // over; may be empty) follows them: a failure later cuts back to here and puts it back.
    void pageWhole(const std::string& trailer = {});
    // Cuts off what the page begun wrote (the last trailer put back) and seals the file (nothing
    // more is written); throws the failure errno tells (12 on a full disk, else 4).
    [[noreturn]] void failPage();
    bool sealed() const { return sealed_; }
    // Seals the file and makes it durable; throws 4 when the sync fails.
    void sync();

private:
    std::string path_;
    int fd_ = -1;
    uint64_t end_ = 0;
    uint64_t wholeEnd_ = 0;
    std::string trailer_; // after wholeEnd_
    bool sealed_ = false;
};

// A journal file opened for its completion: the file's bytes, read-only, mapped.
class MappedFile {
public:
    // Throws 9 when the file is missing, 11 when it cannot be read.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Cuts the file to `size` bytes, appends `tail` (may be empty), writes `patch` at `patchAt` (a
// field of the header; may be empty) and syncs it; throws 4 (12 on a full disk) when that fails.
void cutJournalFile(const std::string& path, uint64_t size, const std::string& tail = {},
                    uint64_t patchAt = 0, const std::string& patch = {});

} // namespace vl::imgfmt
