/*
 * Picks the files for a multiple rotation and turns one file at a time in place. rotateImageFile
 * opens the file, passes it through the skip checks, loads and turns its page, and writes only
 * when every step before succeeded. Its result keeps failures in code and deliberate skips in
 * skipped, so a caller has to look at both.
 */
#include "MultiRotateFiles.h"

#include "core/SaveRules.h"
#include "shared/ConfigAccess.h"

#include <VLBase.h>
#include <VLImgFmt.h>
#include <vl_image_ptr.h>
#include <vl_imgfmt_ptr.h>

#include <algorithm>
#include <memory>

namespace {

using ReaderPtr = vl::ImgFmtReaderPtr;

// A quarter turn into a new image of exchanged size; the resolutions are exchanged with the axes.
int quarterTurn(vl::ImagePtr& image, bool clockwise) {
    // The caller's image is replaced only at the very end; on an earlier return it is unchanged
    // and the new one, once owned, is freed. A page of 2480 x 3508 at 300 x 600 dpi becomes 3508 x
    // 2480 at 600 x 300.
    VLImageInfo info{};
    int result = VLBase_GetImageInfo(image.get(), &info);
    if (result != 0) return result;
    VLImage turned = nullptr;
    result = VLBase_CreateImage(info.height, info.width, info.type, info.origin, &turned);
    if (result != 0) return result;
    vl::ImagePtr turnedOwner(turned);
    uint32_t xDpi = 0, yDpi = 0;
    VLBase_GetImageDpi(image.get(), &xDpi, &yDpi);
    VLBase_SetImageDpi(turned, yDpi, xDpi);
    result = clockwise ? VLBase_ImageRotateRight(image.get(), turned)
                       : VLBase_ImageRotateLeft(image.get(), turned);
    if (result != 0) return result;
    image = std::move(turnedOwner);
    return 0;
}

} // namespace

QStringList multiRotateFiles(int pageType, const QStringList& listedFiles, const QVector<int>& selectedRows,
                             int currentRow) {
    QStringList files;
    switch (pageType) {
    case PagesCurrent:
        if (currentRow >= 0 && currentRow < listedFiles.size()) files << listedFiles.at(currentRow);
        break;
    case PagesSelected: {
        // Sorting restores list order, and dropping repeats keeps a row from being turned twice:
        // rows 4, 1, 4 become 1, 4.
        QVector<int> rows = selectedRows;
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (int row : rows)
            if (row >= 0 && row < listedFiles.size()) files << listedFiles.at(row);
        break;
    }
    case PagesOdd:
    case PagesEven:
        // Rows count from 0, so the odd pages 1, 3, 5 are rows 0, 2, 4.
        for (int row = pageType == PagesOdd ? 0 : 1; row < listedFiles.size(); row += 2)
            files << listedFiles.at(row);
        break;
    case PagesAll:
        files = listedFiles;
        break;
    default:
        break;
    }
    return files;
}

RotateFileResult rotateImageFile(const QString& path, int rotateType) {
    RotateFileResult outcome;
    const std::string localPath = toLocal8BitString(path);
    VLImgFmtReader rawReader = nullptr;
    outcome.code = VLImgFmt_OpenImageReader(localPath.c_str(), 0, &rawReader);
    if (outcome.code != 0) return outcome;
    ReaderPtr reader(rawReader);

    // Documents are never rasterised and written over; files of several pages are left alone, and
    // so is a file that Save would not replace.
    uint32_t pageCount = 0;
    VLImgFmt_GetImagePageCount(reader.get(), &pageCount);
    // The checks come before loading, so a skipped file's page is never decoded. A document that
    // can't be opened has already returned as a failure, not as a skip.
    if (isDocumentFile(path)) {
        outcome.skipped = kRotateSkippedDocument;
        return outcome;
    }
    if (pageCount != 1) {
        outcome.skipped = kRotateSkippedPages;
        return outcome;
    }
    if (const int refusal = replaceRefusal(path); refusal != 0) {
        outcome.skipped = refusal;
        return outcome;
    }

    VLImage loaded = nullptr;
    outcome.code = VLImgFmt_LoadImageFromReader(reader.get(), 0, nullptr, 0, VLBASE_IMGORIGIN_TOP, &loaded);
    if (outcome.code != 0) return outcome;
    if (!loaded) {
        outcome.code = VLIMGFMT_FORMAT_ERROR;
        return outcome;
    }
    vl::ImagePtr image(loaded);
    // The reader is released before the save below writes to the same path.
    reader.reset();

    switch (rotateType) {
    case RotateClockwise:
        outcome.code = quarterTurn(image, true);
        break;
    case Rotate180:
        // A half turn keeps the size, so no second image is made and the result is taken from the
        // same one.
        outcome.code = VLBase_ImageRotate180(image.get(), nullptr);
        break;
    case RotateAnticlockwise:
        outcome.code = quarterTurn(image, false);
        break;
    default:
        // An unknown rotation gets a non-zero code, so the function returns before the save.
        outcome.code = 3;
        break;
    }
    if (outcome.code != 0) return outcome;

    outcome.code = saveImageInPlace(image.get(), path);
    // The file changed since the check above (made read-only, given a second name): still left as it is.
    if (outcome.code == kNoWritePermission || outcome.code == kHardLinked) {
        // Moving the refusal out of code makes it count as a skip, just as if the earlier check
        // had caught it.
        outcome.skipped = outcome.code;
        outcome.code = 0;
    }
    outcome.rewritten = outcome.code == 0 && outcome.skipped == 0;
    return outcome;
}
