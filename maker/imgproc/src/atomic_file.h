// Files replaced only when complete: written under a temporary name in the target's folder, then
// renamed over the target.
#pragma once

#include <string>

namespace vl::imgproc {

class AtomicFile {
public:
    // Reserves a new temporary file beside the target; throws 0x3003 when the folder takes none.
    explicit AtomicFile(const std::string& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& tempPath() const { return temp_; }
    // Writes the bytes as the whole temporary file; throws 0x3003 when that fails.
    void write(const std::string& bytes);
    // Renames the given file (by default the temporary file) over the target.
    void commit(const std::string& from = {});

private:
    std::string target_;
    std::string temp_;
    bool committed_ = false;
};

} // namespace vl::imgproc
