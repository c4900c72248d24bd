/*
 * Decides whether and how a file may be written, and maps each failure to a code and a message. A
 * new file is filled under a temporary name and then claims a free one, so an existing file is not
 * overwritten; a replacement first passes replaceRefusal and is then left to the writer.
 * writeFileAs chooses between these two ways, and saveImageInPlace follows the second. Functions
 * that fail through errno translate it at once, before another call can change it.
 */
#include "SaveRules.h"

#include "DocumentRecognition.h"

#include "shared/ConfigAccess.h"
#include "shared/SaveRecord.h"

#include "VLImgProc.h"

#include <atomic_file.h>
#include <read_only_file.h>

#include <QCoreApplication>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The text is kept untranslated and marked for the catalogue; errorText translates it at each
// call, so the table can be built before a translator is installed.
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
    {12, QT_TRANSLATE_NOOP("MainWindow", "Not enough disk space")},
    {VL_NAME_TOO_LONG, QT_TRANSLATE_NOOP("MainWindow", "File name too long")},
    {kFolderMissing, QT_TRANSLATE_NOOP("MainWindow", "The folder does not exist")},
    {kFolderReadOnly, QT_TRANSLATE_NOOP("MainWindow", "The folder is read-only")},
    {kFileExists, QT_TRANSLATE_NOOP("MainWindow", "A file of that name already exists")},
    {kNoWritePermission, QT_TRANSLATE_NOOP("MainWindow", "The file is read-only")},
    {kHardLinked, QT_TRANSLATE_NOOP("MainWindow",
                                    "The file has other names (hard links) that would keep the old content")},
    {0x2001, QT_TRANSLATE_NOOP("MainWindow", "Image format processing error")},
    {0x3001, QT_TRANSLATE_NOOP("MainWindow", "Image processing failed")},
    {0x3002, QT_TRANSLATE_NOOP("MainWindow", "Ocr init failed")},
    {0x3003, QT_TRANSLATE_NOOP("MainWindow", "Ocr failed")},
};
const char* const kOtherError = QT_TRANSLATE_NOOP("MainWindow", "Failed");

// The compression of the file's first page; LZW when the file cannot be read as TIFF.
uint32_t firstPageCompression(const std::string& path) {
    // Failure to open the file and failure to read its first page both fall back to LZW. The
    // reader is closed before the result is judged, so neither outcome leaves it open.
    VLImgFmtTiffReader reader = nullptr;
    if (VLImgFmt_OpenTiffReader(path.c_str(), &reader) != VL_OK || !reader) return VLIMGFMT_TIFF_LZW;
    VLImgFmtTiffPageInfo page{};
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
    // The old compression has to be read before the writer is opened on the same path, since the
    // writer is about to replace that file.
    const VLImgFmtTiffSaveInfo record =
        tiffRewriteRecordFor(firstPageCompression(path), static_cast<int>(info.type), xDpi, yDpi);

    VLImgFmtTiffWriter writer = nullptr;
    const int opened = VLImgFmt_OpenTiffWriter(path.c_str(), &writer);
    // An open that reports success but yields no writer becomes VL_FAILURE, so the caller cannot
    // take it for a saved page.
    if (opened != VL_OK || !writer) return opened != VL_OK ? opened : VL_FAILURE;
    const int saved = VLImgFmt_SaveImageToTiffWriter(writer, image, &record);
    const int closed = VLImgFmt_CloseTiffWriter(writer); // after a failed page nothing is committed
    // The first failure wins. The result of closing counts too: a page that was accepted may still
    // fail when the file is committed.
    return saved != VL_OK ? saved : closed;
}

} // namespace

QString errorText(int code) {
    for (const ErrorMessage& message : kErrorMessages)
        if (message.code == code) return QCoreApplication::translate("MainWindow", message.text);
    return QCoreApplication::translate("MainWindow", kOtherError);
}

int resultOfErrno(int error) {
    if (error == ENOSPC || error == EDQUOT) return VL_DISK_FULL;
    if (error == ENAMETOOLONG) return VL_NAME_TOO_LONG;
    if (error == EEXIST) return kFileExists;
    if (error == EMLINK) return kHardLinked;
    return VL_ACCESS_DENIED;
}

// Used where a file is created or named, so a permission error is blamed on the folder. EACCES
// gives kFolderReadOnly here but VL_ACCESS_DENIED from resultOfErrno; ENOSPC is passed on and
// gives VL_DISK_FULL in both.
int resultOfWriteErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return kFolderMissing;
    case EACCES:
    case EPERM:
    case EROFS:
        return kFolderReadOnly;
    default:
        return resultOfErrno(error);
    }
}

// A taken name (EEXIST) is the one failure that moves on to the next offer. Any other error would
// most likely meet the next name as well, so it ends the loop; this also keeps an endless supply
// of offers from looping on a full disk.
int claimOfferedName(vl::AtomicFile& file, const NameOffers& offers, QString* claimed) {
    for (QString name = offers(); !name.isEmpty(); name = offers()) {
        if (file.claim(toLocal8BitString(name))) {
            if (claimed) *claimed = name;
            return VL_OK;
        }
        if (errno != EEXIST) return resultOfWriteErrno(errno);
    }
    return kFileExists;
}

// The first name is drawn early because the temporary file is placed beside it.
int writeNewFile(const NameOffers& offers, const FileWrite& write, QString* claimed) {
    const QString first = offers();
    if (first.isEmpty()) return kFileExists;
    vl::AtomicFile file(toLocal8BitString(first), {true, -1});
    if (!file.ok()) return resultOfWriteErrno(errno);
    const int written = write(file.tempPath());
    if (written != VL_OK) return written;
    bool firstOffer = true;
    // `offers` has already moved past the first name, so the lambda hands that one out again
    // before it draws new ones. Without this the first choice would be skipped even when free.
    return claimOfferedName(
        file,
        [&] {
            if (!firstOffer) return offers();
            firstOffer = false;
            return first;
        },
        claimed);
}

int writeFileAs(const QString& target, bool mayReplace, const FileWrite& write) {
    // The writers replace their target atomically themselves, which the file's own mode cannot stop.
    if (mayReplace) {
        if (const int refusal = replaceRefusal(target); refusal != VL_OK) return refusal;
        return write(toLocal8BitString(target));
    }
    // The target is offered once, then an empty name ends the offers. If the target is taken, the
    // claim fails with EEXIST, the second offer is empty and the result is kFileExists.
    bool offered = false;
    return writeNewFile(
        [&] {
            if (offered) return QString();
            offered = true;
            return target;
        },
        write, nullptr);
}

// Write permission is tested first, so a read-only file that also has hard links is reported as
// kNoWritePermission.
int replaceRefusal(const QString& path) {
    const std::string file = toLocal8BitString(path);
    if (vl::isReadOnlyFile(file.c_str())) return kNoWritePermission;
    if (vl::AtomicFile::replaceRefusal(file) == EMLINK) return kHardLinked;
    return VL_OK;
}

int probeFolderWritable(const QString& folder) {
    // The probe lies inside the folder, whether or not its path ends in a separator.
    QString inside = folder;
    // Without the separator, the probe for "/a/b" would be "/a/b.vlprobe.XXXXXX", which tests "/a"
    // instead of "/a/b".
    if (!inside.endsWith(QLatin1Char('/')) && !inside.endsWith(QLatin1Char('\\'))) inside += QLatin1Char('/');
    const int created = VLBase_CreateDir(toLocal8BitString(inside).c_str());
    if (created != VL_OK) return created;
    const std::string probe = toLocal8BitString(inside) + ".vlprobe.XXXXXX";
    // mkstemp writes the random name over the six X characters, so it needs a writable buffer; the
    // extra byte holds the terminating null. The same buffer then names the file to unlink.
    std::unique_ptr<char[]> name(new char[probe.size() + 1]);
    std::copy(probe.c_str(), probe.c_str() + probe.size() + 1, name.get());
    const int fd = ::mkstemp(name.get());
    if (fd < 0) return resultOfWriteErrno(errno);
    ::close(fd);
    ::unlink(name.get());
    return VL_OK;
}

int saveOrOcrImage(VLImage image, const VLImgFmtSaveInfo* info, bool ocr, const char* path) {
    return saveOrOcrImage(image, info, ocr, path, nullptr);
}

// `stop` matters to the recognition alone; a plain image write runs to its end.
int saveOrOcrImage(VLImage image, const VLImgFmtSaveInfo* info, bool ocr, const char* path,
                   const std::atomic<bool>* stop) {
    if (!ocr) return VLImgFmt_SaveImage(image, 0, info, path);
    return recognisePage(image, path, stop);
}

// The refusal must come first, because the writers replace the file whatever its own mode is. A
// TIFF takes its own route to carry over compression and resolution, which a null save record
// would not convey.
int saveImageInPlace(VLImage image, const QString& path) {
    if (const int refusal = replaceRefusal(path); refusal != VL_OK) return refusal;
    const std::string file = toLocal8BitString(path);
    uint32_t type = 0;
    VLImgFmt_GetImgFmtTypeFromFileName(file.c_str(), &type);
    if (type == VLIMGFMT_TYPE_TIFF) return rewriteTiff(image, file);
    return VLImgFmt_SaveImage(image, 0, nullptr, file.c_str());
}

// A file whose type cannot be determined counts as no document.
bool isDocumentFile(const QString& path) {
    uint32_t type = 0;
    if (VLImgFmt_GetImgFmtTypeFromFileName(toLocal8BitString(path).c_str(), &type) != VL_OK) return false;
    return type == VLIMGFMT_TYPE_PDF || type == VLIMGFMT_TYPE_OFD;
}
