#include "MultiRotateFiles.h"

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

bool isDocumentFormat(const std::string& path) {
    uint32_t type = 0;
    if (VLImgFmt_GetImgFmtTypeFromFileName(path.c_str(), &type) != 0) return false;
    return type == VLIMGFMT_TYPE_PDF || type == VLIMGFMT_TYPE_OFD;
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
        QVector<int> rows = selectedRows;
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (int row : rows)
            if (row >= 0 && row < listedFiles.size()) files << listedFiles.at(row);
        break;
    }
    case PagesOdd:
    case PagesEven:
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

    // Documents are never rasterised and written over; files of several pages are left alone.
    uint32_t pageCount = 0;
    VLImgFmt_GetImagePageCount(reader.get(), &pageCount);
    if (pageCount != 1 || isDocumentFormat(localPath)) return outcome;

    VLImage loaded = nullptr;
    outcome.code = VLImgFmt_LoadImageFromReader(reader.get(), 0, nullptr, 0, VLBASE_IMGORIGIN_TOP, &loaded);
    if (outcome.code != 0) return outcome;
    if (!loaded) {
        outcome.code = VLIMGFMT_FORMAT_ERROR;
        return outcome;
    }
    vl::ImagePtr image(loaded);
    reader.reset();

    switch (rotateType) {
    case RotateClockwise:
        outcome.code = quarterTurn(image, true);
        break;
    case Rotate180:
        outcome.code = VLBase_ImageRotate180(image.get(), nullptr);
        break;
    case RotateAnticlockwise:
        outcome.code = quarterTurn(image, false);
        break;
    default:
        outcome.code = 3;
        break;
    }
    if (outcome.code != 0) return outcome;

    outcome.code = VLImgFmt_SaveImage(image.get(), VLIMGFMT_TYPE_BY_SUFFIX, nullptr, localPath.c_str());
    outcome.rewritten = outcome.code == 0;
    return outcome;
}
