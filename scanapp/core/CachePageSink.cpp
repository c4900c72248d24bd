#include "CachePageSink.h"

#include "shared/ConfigAccess.h"
#include "LostPages.h"
#include "SaveRules.h"
#include "TextBuffer.h"

#include "VLImgFmt.h"

namespace {

// Cache pages are kept at full quality until the user saves them under parameters of their own.
constexpr VLImgFmtSaveInfo kCachePageRecord = {100, VLIMGFMT_TIFF_LZW, 0};
// New names a cache page tries when its name is taken.
constexpr int kCacheNameOffers = 8;

int pixelTypeOf(VLImage image) {
    VLImageInfo info{};
    return VLBase_GetImageInfo(image, &info) == VL_OK ? static_cast<int>(info.type) : 0;
}

QString newUuid() {
    return QString::fromStdString(readGrowingBuffer([](char* buffer, unsigned int length) {
        return VLBase_GetUuid(buffer, length) == VL_OK ? FitResult::Fits : FitResult::TooSmall;
    }));
}

} // namespace

void CachePageSink::start(const QString& cacheFolder) {
    // A folder stored without its final separator still gets the pages inside it.
    const bool endsWithSeparator =
        cacheFolder.endsWith(QLatin1Char('/')) || cacheFolder.endsWith(QLatin1Char('\\'));
    std::lock_guard<std::mutex> lock(mutex_);
    folder_ = endsWithSeparator || cacheFolder.isEmpty() ? cacheFolder : cacheFolder + QLatin1Char('/');
}

int CachePageSink::write(VLImage image, QString* written) {
    QString folder;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        folder = folder_;
    }
    VLBase_CreateDir(toLocal8BitString(folder).c_str());
    const QString suffix =
        pixelTypeOf(image) == VLBASE_IMGTYPE_BINARY ? QStringLiteral(".bmp") : QStringLiteral(".jpg");
    // A name that is taken (by whatever chance) is never replaced: the page takes a new one.
    int offered = 0;
    const auto names = [&] {
        return ++offered > kCacheNameOffers ? QString() : standardiseFileName(folder + newUuid() + suffix);
    };
    // The page is encoded straight into the claim's temporary file, which the claim alone syncs and
    // names: one durable write a page.
    const auto save = [image](const std::string& path) {
        return VLImgFmt_SaveImageDirect(image, 0, &kCachePageRecord, path.c_str());
    };
    QString file;
    const int result = writeNewFile(names, save, &file);
    if (result != VL_OK) {
        lost_.add(result, folder);
        return result;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        written_ << file;
    }
    *written = file;
    return VL_OK;
}

QStringList CachePageSink::pagesWritten() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
}
