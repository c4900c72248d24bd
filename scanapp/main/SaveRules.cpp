/*
 * Saves an image to a path the caller names and turns result codes into messages.
 * saveImageInPlace() sends a TIFF through rewriteTiff(), which derives the new page's record from
 * the old file and the image, and hands any other type straight to the image library.
 * saveOrOcrImage() either saves the image or runs a recognition manager that lives for that one
 * call. Failures come back as library codes, which errorText() can translate.
 */
#include "SaveRules.h"

#include "ConfigAccess.h"
#include "SaveRecord.h"

#include "VLImgProc.h"

#include <QCoreApplication>

namespace {

// The text is kept untranslated; errorText() translates it at each call, so a message follows the
// translator installed at that moment.
struct ErrorMessage {
    int code;
    const char* text;
};

// Result codes of the base, image file and image processing libraries that have a message.
const ErrorMessage kErrorMessages[] = {
    {2, QT_TRANSLATE_NOOP("MainWindow", "Out of memory")},
    {4, QT_TRANSLATE_NOOP("MainWindow", "Insufficient access rights")},
    {9, QT_TRANSLATE_NOOP("MainWindow", "File does not exist")},
    {10, QT_TRANSLATE_NOOP("MainWindow", "Failed to load dynamic library")},
    {11, QT_TRANSLATE_NOOP("MainWindow", "File data error")},
    {0x2001, QT_TRANSLATE_NOOP("MainWindow", "Image format processing error")},
    {0x3001, QT_TRANSLATE_NOOP("MainWindow", "Image processing failed")},
    {0x3002, QT_TRANSLATE_NOOP("MainWindow", "Ocr init failed")},
    {0x3003, QT_TRANSLATE_NOOP("MainWindow", "Ocr failed")},
};
const char* const kOtherError = QT_TRANSLATE_NOOP("MainWindow", "Failed");

// The compression of the file's first page; LZW when the file cannot be read as TIFF.
uint32_t firstPageCompression(const std::string& path) {
    VLImgFmtTiffReader reader = nullptr;
    if (VLImgFmt_OpenTiffReader(path.c_str(), &reader) != VL_OK || !reader) return VLIMGFMT_TIFF_LZW;
    VLImgFmtTiffPageInfo page{};
    // No image pointer is passed: only the page's record is wanted.
    const int result = VLImgFmt_LoadImageFromTiffReader(reader, 0, &page, 0, 0, nullptr);
    VLImgFmt_CloseTiffReader(reader);
    return result == VL_OK ? page.compression : static_cast<uint32_t>(VLIMGFMT_TIFF_LZW);
}

int rewriteTiff(VLImage image, const std::string& path) {
    VLImageInfo info{};
    VLBase_GetImageInfo(image, &info);
    uint32_t xDpi = 0;
    uint32_t yDpi = 0;
    VLBase_GetImageDpi(image, &xDpi, &yDpi);
    // Built before the writer opens the same path, because the compression is read from the old
    // file.
    const VLImgFmtTiffSaveInfo record =
        tiffRewriteRecordFor(firstPageCompression(path), static_cast<int>(info.type), xDpi, yDpi);

    VLImgFmtTiffWriter writer = nullptr;
    const int opened = VLImgFmt_OpenTiffWriter(path.c_str(), &writer);
    // An open that reports success without a writer must still come back as a failure, not as
    // VL_OK.
    if (opened != VL_OK || !writer) return opened != VL_OK ? opened : VL_FAILURE;
    const int saved = VLImgFmt_SaveImageToTiffWriter(writer, image, &record);
    const int closed = VLImgFmt_CloseTiffWriter(writer); // after a failed page nothing is committed
    // The page's own error goes first; with a good page the close decides, since it can still
    // fail.
    return saved != VL_OK ? saved : closed;
}

} // namespace

QString errorText(int code) {
    for (const ErrorMessage& message : kErrorMessages)
        if (message.code == code) return QCoreApplication::translate("MainWindow", message.text);
    return QCoreApplication::translate("MainWindow", kOtherError);
}

int saveOrOcrImage(VLImage image, const VLImgFmtSaveInfo* info, bool ocr, const char* path) {
    if (!ocr) return VLImgFmt_SaveImage(image, 0, info, path);
    VLImgProcOcrMgr manager = nullptr;
    const int created = VLImgProc_CreateOCRMgr(0, &manager);
    if (created != VL_OK) return created;
    const int result = VLImgProc_ImageOCRToFile(manager, image, 0, path);
    VLImgProc_DestroyOCRMgr(manager);
    return result;
}

int saveImageInPlace(VLImage image, const QString& path) {
    const std::string file = toLocal8BitString(path);
    uint32_t type = 0;
    VLImgFmt_GetImgFmtTypeFromFileName(file.c_str(), &type);
    if (type == VLIMGFMT_TYPE_TIFF) return rewriteTiff(image, file);
    return VLImgFmt_SaveImage(image, 0, nullptr, file.c_str());
}
