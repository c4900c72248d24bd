#include "ocr_worker.h"

#include "VLBase.h"
#include "VLImgFmt.h"
#include "VLImgProc.h"

#include <cstdio>
#include <memory>
#include <random>

namespace vl::ocrworker {

namespace {

constexpr const char* kFileOption = "-filePath=";

struct ManagerDeleter {
    void operator()(VLImgProcOcrMgrRec* manager) const { VLImgProc_DestroyOCRMgr(manager); }
};
struct ReaderDeleter {
    void operator()(VLImgFmtReaderRec* reader) const { VLImgFmt_CloseImageReader(reader); }
};
struct ImageDeleter {
    void operator()(VLImageRecord* image) const { VLBase_DestroyImage(image); }
};
using ManagerPtr = std::unique_ptr<VLImgProcOcrMgrRec, ManagerDeleter>;
using ReaderPtr = std::unique_ptr<VLImgFmtReaderRec, ReaderDeleter>;
using ImagePtr = std::unique_ptr<VLImageRecord, ImageDeleter>;

// Queues every page that loads; pages that do not load are left out.
void collectPages(VLImgProcOcrMgr manager, const std::string& path) {
    VLImgFmtReader rawReader = nullptr;
    if (VLImgFmt_OpenImageReader(path.c_str(), 0, &rawReader) != VL_OK || !rawReader) return;
    ReaderPtr reader(rawReader);
    uint32_t count = 0;
    VLImgFmt_GetImagePageCount(reader.get(), &count);
    for (uint32_t page = 0; page < count; ++page) {
        VLImage raw = nullptr;
        if (VLImgFmt_LoadImageFromReader(reader.get(), page, nullptr, 0, 0, &raw) != VL_OK || !raw) continue;
        ImagePtr image(raw);
        VLImgProc_AddToImageOCRList(manager, image.get());
    }
}

} // namespace

std::string filePathArgument(const std::vector<std::string>& arguments) {
    std::string path;
    const std::string option = kFileOption;
    for (size_t i = 1; i < arguments.size(); ++i)
        if (arguments[i].compare(0, option.size(), option) == 0) path = arguments[i].substr(option.size());
    return path;
}

std::string temporarySibling(const std::string& path, unsigned unique) {
    const size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string suffix = dot == std::string::npos ? std::string() : name.substr(dot);
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", unique);
    return folder + "." + stem + ".ocr-" + tag + suffix;
}

int recogniseFile(const std::string& path) {
    VLImgProcOcrMgr rawManager = nullptr;
    if (VLImgProc_CreateOCRMgr(0, &rawManager) != VL_OK || !rawManager) return -1;
    ManagerPtr manager(rawManager);
    collectPages(manager.get(), path);

    // The document goes to a file of its own first; the input is replaced only once it is complete.
    const std::string temporary = temporarySibling(path, std::random_device{}());
    if (VLImgProc_ImageListOCRToFile(manager.get(), 0, temporary.c_str(), nullptr, nullptr) != VL_OK) {
        VLBase_DeleteFile(temporary.c_str());
        return -1;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        VLBase_DeleteFile(temporary.c_str());
        return -1;
    }
    return 0;
}

} // namespace vl::ocrworker
