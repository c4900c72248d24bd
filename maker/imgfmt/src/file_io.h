// Reading whole files and replacing files atomically.
#pragma once

#include "atomic_file.h"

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

// Throws the failure of a write to `path` by its errno (writeFailureCodeOf): 12 when the disk is
// full (errno says so, or the folder's file system has next to no space left), 13 when a name is
// longer than the file system allows, 15 when the folder is missing, 16 when the folder may not be
// written; 4 when an existing file of that name refuses writing, and for any other cause.
[[noreturn]] void failWriting(const std::string& path, const std::string& what);

// The file a single-page writer encodes into; failing steps throw 4 (12 on a full disk).
class FileTarget {
public:
    virtual ~FileTarget() = default;
    // An open stream on the file being written (opened on first use); the commit closes it.
    virtual FILE* stream() = 0;
    // Writes bytes to the stream; throws 4 on a short write.
    virtual void write(const void* data, size_t size) = 0;
    // Completes the file; throws 4 when a step fails or nothing was written.
    virtual void commit() = 0;
};

// The target a writer fills: a vl::AtomicFile whose failing steps throw 4 (12 on a full disk).
// Destroyed without a commit it removes its temporary file and leaves the target untouched.
class AtomicTarget : public FileTarget {
public:
    // Throws 4 when the folder cannot take a new file.
    explicit AtomicTarget(const std::string& target);

    const std::string& tempPath() const { return file_.tempPath(); }
    FILE* stream() override;
    void write(const void* data, size_t size) override;
    // Syncs, closes and renames over the target; throws 4 when any step fails or nothing was written.
    void commit() override;

private:
    vl::AtomicFile file_;
};

// The file at the path itself, created or emptied, for a caller that owns the path (the temporary
// file of its own vl::AtomicFile) and makes it durable and gives it its name itself: no temporary of
// its own, no sync. What a failed write left stays for the caller to discard.
class DirectTarget : public FileTarget {
public:
    // Throws 4 when the file cannot be opened for writing.
    explicit DirectTarget(const std::string& path);
    ~DirectTarget() override;
    DirectTarget(const DirectTarget&) = delete;
    DirectTarget& operator=(const DirectTarget&) = delete;

    FILE* stream() override { return stream_; }
    void write(const void* data, size_t size) override;
    // Flushes and closes the file; throws 4 when that fails or nothing was written.
    void commit() override;

private:
    std::string path_;
    FILE* stream_ = nullptr;
};

// Bytes written into an atomic file (or any file target).
class AtomicFileSink : public ByteSink {
public:
    explicit AtomicFileSink(FileTarget& file) : file_(file) {}
    void write(const void* data, size_t size) override { file_.write(data, size); }

private:
    FileTarget& file_;
};

} // namespace vl::imgfmt
