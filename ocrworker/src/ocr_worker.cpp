#include "ocr_worker.h"

#include <cerrno>
#include <cstdlib>

#include "VLBase.h"
#include "VLImgFmt.h"
#include "VLImgProc.h"
#include "c_free.h"
#include "vl_image_ptr.h"
#include "vl_imgfmt_ptr.h"
#include "work_folder.h"

#include <cstdio>
#include <memory>

#include <sys/stat.h>

namespace vl::ocrworker {

namespace {

constexpr const char* kFileOption = "-filePath=";

using ManagerPtr = CPtr<VLImgProcOcrMgrRec, VLImgProc_DestroyOCRMgr>;
using ReaderPtr = ImgFmtReaderPtr;

// Queues every page of the file; false when the file has no page or any page cannot be loaded or
// queued, since a document without it would lose that page.
bool collectPages(VLImgProcOcrMgr manager, const std::string& path) {
    VLImgFmtReader rawReader = nullptr;
    if (VLImgFmt_OpenImageReader(path.c_str(), 0, &rawReader) != VL_OK || !rawReader) return false;
    ReaderPtr reader(rawReader);
    uint32_t count = 0;
    if (VLImgFmt_GetImagePageCount(reader.get(), &count) != VL_OK || count == 0) return false;
    for (uint32_t page = 0; page < count; ++page) {
        VLImage raw = nullptr;
        if (VLImgFmt_LoadImageFromReader(reader.get(), page, nullptr, 0, 0, &raw) != VL_OK || !raw)
            return false;
        ImagePtr image(raw);
        if (VLImgProc_AddToImageOCRList(manager, image.get()) != VL_OK) return false;
    }
    return true;
}

// Whether two states of a file are the same file unchanged: the same entry on the same device, of the
// same size, last modified at the same time.
bool sameUnchangedFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name's suffix (".pdf"), which chooses the document's format; empty without one.
std::string suffixOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= nameStart) return {};
    return path.substr(dot);
}

} // namespace

std::string filePathArgument(const std::vector<std::string>& arguments) {
    std::string path;
    const std::string option = kFileOption;
    for (size_t i = 1; i < arguments.size(); ++i)
        if (arguments[i].compare(0, option.size(), option) == 0) path = arguments[i].substr(option.size());
    return path;
}

unsigned int timeLimitArgument(const std::vector<std::string>& arguments) {
    const std::string option = "-timeLimit=";
    unsigned int limit = 0;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i].compare(0, option.size(), option) != 0) continue;
        const std::string value = arguments[i].substr(option.size());
        char* end = nullptr;
        errno = 0;
        const unsigned long seconds =
            value.empty() || value[0] == '-' ? 0 : std::strtoul(value.c_str(), &end, 10);
        limit = errno == 0 && end && *end == '\0' && seconds <= 86400 * 365
                    ? static_cast<unsigned int>(seconds)
                    : 0;
    }
    return limit;
}

int recogniseFile(const std::string& path) {
    // The file as it is read. The document replaces it only while it is still that file: a page the
    // user saved or rotated meanwhile is newer than the recognition of the old one.
    struct stat read {};
    if (path.empty() || ::stat(path.c_str(), &read) != 0 || !S_ISREG(read.st_mode)) return -1;
    VLImgProcOcrMgr rawManager = nullptr;
    if (VLImgProc_CreateOCRMgr(0, &rawManager) != VL_OK || !rawManager) return -1;
    ManagerPtr manager(rawManager);
    if (!collectPages(manager.get(), path)) return -1;

    // The document is written in a folder of its own beside the file, under a short name with the
    // file's suffix (which chooses the format); the folder goes whatever happens, also when a signal
    // ends the worker.
    WorkFolder work(folderOf(path));
    if (!work.ok()) return -1;
    const std::string document = work.path() + "document" + suffixOf(path);
    if (VLImgProc_ImageListOCRToFile(manager.get(), 0, document.c_str(), nullptr, nullptr) != VL_OK)
        return -1;
    manager.reset();
    // The document keeps the permissions of the file it replaces.
    if (::chmod(document.c_str(), read.st_mode & 07777) != 0) return -1;
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0 || !sameUnchangedFile(read, now)) return -1;
    return ::rename(document.c_str(), path.c_str()) == 0 ? 0 : -1;
}

} // namespace vl::ocrworker
