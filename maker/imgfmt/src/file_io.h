// Reading whole files and replacing files atomically.
#pragma once

#include "codec.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vl::imgfmt {

// Leaves new elements uninitialised, so that a buffer about to be filled from a file is not cleared
// first.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using Bytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

// The whole file; throws 9 when it does not exist, 11 when it cannot be read.
Bytes readWholeFile(const std::string& path);
// The first bytes of the file (fewer when it is shorter); throws like readWholeFile.
Bytes readFileHead(const std::string& path, size_t count);
bool fileExists(const std::string& path);

// A temporary file in the target's folder that replaces the target only when committed. Destroyed
// without a commit it removes itself and leaves the target untouched.
class AtomicFile {
public:
    // Throws 4 when the folder cannot take a new file.
    explicit AtomicFile(std::string target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& tempPath() const { return tempPath_; }
    // An open stream on the temporary file (opened on first use); the commit closes it.
    FILE* stream();
    // Writes bytes to the stream; throws 4 on a short write.
    void write(const void* data, size_t size);
    // Flushes, closes and renames over the target; throws 4 when any step fails.
    void commit();

private:
    void closeStream();

    std::string target_;
    std::string tempPath_;
    int fd_ = -1;
    FILE* stream_ = nullptr;
    bool committed_ = false;
};

// Bytes written into an atomic file.
class AtomicFileSink : public ByteSink {
public:
    explicit AtomicFileSink(AtomicFile& file) : file_(file) {}
    void write(const void* data, size_t size) override { file_.write(data, size); }

private:
    AtomicFile& file_;
};

} // namespace vl::imgfmt
