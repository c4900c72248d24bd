#include "ocr_worker.h"

#include "VLBase.h"
#include "VLImgFmt.h"
#include "VLImgProc.h"
#include "atomic_file.h"
#include "c_free.h"
#include "vl_image_ptr.h"
#include "vl_imgfmt_ptr.h"

#include <cstdio>
#include <memory>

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

} // namespace

std::string filePathArgument(const std::vector<std::string>& arguments) {
    std::string path;
    const std::string option = kFileOption;
    for (size_t i = 1; i < arguments.size(); ++i)
        if (arguments[i].compare(0, option.size(), option) == 0) path = arguments[i].substr(option.size());
    return path;
}

int recogniseFile(const std::string& path) {
    VLImgProcOcrMgr rawManager = nullptr;
    if (VLImgProc_CreateOCRMgr(0, &rawManager) != VL_OK || !rawManager) return -1;
    ManagerPtr manager(rawManager);
    if (!collectPages(manager.get(), path)) return -1;

    // The document goes to a file of its own first, whose suffix (the input's) chooses the format;
    // the input is replaced only once the document is complete.
    vl::AtomicFile document(path, {true, -1});
    if (!document.ok()) return -1;
    if (VLImgProc_ImageListOCRToFile(manager.get(), 0, document.tempPath().c_str(), nullptr, nullptr) !=
        VL_OK)
        return -1;
    return document.commit() ? 0 : -1;
}

} // namespace vl::ocrworker
