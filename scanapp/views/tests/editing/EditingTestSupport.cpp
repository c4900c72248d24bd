/*
 * Supplies the editing tests with marked pages, pixel and file checks, and a rotation run with an
 * ordinary user's rights. markedPage draws with Qt, then has the library convert to the wanted
 * type. rotateAsOrdinaryUser packs the outcome into one status number and unfolds it again
 * afterwards, so both halves must agree on the same numbers.
 */
#include "EditingTestSupport.h"

#include "VLImageQt.h"
#include "core/SaveRules.h"
#include "unprivileged_user.h"

#include <VLImgFmt.h>

#include <QFile>

#include <iterator>

vl::ImagePtr markedPage(uint32_t type, int width, int height, uint32_t xDpi, uint32_t yDpi) {
    QImage drawn(width, height, QImage::Format_RGB888);
    drawn.fill(Qt::white);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            drawn.setPixelColor(x, y, Qt::black);
    VLImageInfo info{uint32_t(width), uint32_t(height), VLBASE_IMGTYPE_RGB, uint32_t(drawn.bytesPerLine()),
                     VLBASE_IMGORIGIN_TOP};
    VLImage over = nullptr;
    if (VLBase_CreateImageWithData(drawn.bits(), &info, &over) != 0) return nullptr;
    vl::ImagePtr overOwner(over);
    VLImage page = nullptr;
    // The clone is what is handed out; over and the pixels of drawn end with this function.
    if (VLBase_CloneImage(over, type, VLBASE_IMGORIGIN_TOP, &page) != 0) return nullptr;
    VLBase_SetImageDpi(page, xDpi, yDpi);
    return vl::ImagePtr(page);
}

vl::ImagePtr loadPage(const QString& path) {
    VLImage image = nullptr;
    if (VLImgFmt_LoadImage(path.toUtf8().constData(), 0, nullptr, 0, VLBASE_IMGORIGIN_TOP, &image) != 0)
        return nullptr;
    return vl::ImagePtr(image);
}

bool isDark(const QImage& picture, int x, int y) {
    return qGray(picture.pixel(x, y)) < 100;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is queued, so the pause keeps the loop from
        // occupying a full core.
        QThread::msleep(1);
    }
    return true;
}

namespace {

// Why a file was skipped, by its place in the exit status of a child (1 + the index).
const int kSkipReasons[] = {kNoWritePermission, kHardLinked, kRotateSkippedDocument, kRotateSkippedPages};
// Must stay above 1 + the last index of kSkipReasons, or a failure would be read back as a skip
// reason.
constexpr int kStatusFailed = 70;

} // namespace

RotateFileResult rotateAsOrdinaryUser(const QString& folder, const QString& path, int rotateType) {
    const int status = vl::testing::asUnprivilegedUser(
        folder.toStdString(),
        [&] {
            const RotateFileResult outcome = rotateImageFile(path, rotateType);
            if (outcome.code != 0) return kStatusFailed;
            for (int i = 0; i < int(std::size(kSkipReasons)); ++i)
                if (outcome.skipped == kSkipReasons[i]) return 1 + i;
            // A file neither rewritten nor skipped for a listed reason counts as a failure.
            return outcome.rewritten ? 0 : kStatusFailed;
        },
        true);
    RotateFileResult result;
    if (status == vl::testing::kNoUnprivilegedUser) {
        result.code = kNoOrdinaryUser;
    } else if (status == 0) {
        result.rewritten = true;
    } else if (status >= 1 && status <= int(std::size(kSkipReasons))) {
        // Undoes the 1 + i from above: status 3 gives index 2, kRotateSkippedDocument.
        result.skipped = kSkipReasons[status - 1];
    } else {
        result.code = 1;
    }
    return result;
}
