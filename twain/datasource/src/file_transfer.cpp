// DG_CONTROL / DAT_SETUPFILEXFER and DG_IMAGE / DAT_IMAGEFILEXFER: the page as a file under the name
// the application set, moved from the driver's file or written from its bytes, converted by the
// driver for any format but BMP. The page leaves the driver's queue only once its file is in place;
// a failed move, write or conversion leaves no partial file and keeps the page queued.
#include "vorlan_ds.h"

#include "driver_log.h"
#include "driver_status.h"
#include "file_move.h"
#include "image_ref.h"
#include "text_codec.h"

#include "atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char* kDefaultFileName = "VLTwain.bmp";
constexpr const char* kTempNamePrefix = "VL";
// Page files and the files beside the target that become them: readable as any file the program
// writes, not private.
constexpr vl::AtomicFile::Options kPageFile{false, 0644};

Twpp::Result writeError() {
    return Twpp::Result::failure(Twpp::ConditionCode::FileWriteError);
}

// Writes every byte of the image into the file and flushes them, so that readers by name see them
// all; errno tells why not.
bool writeImageBytes(vlsane::ScannedImage& image, vl::AtomicFile& file) {
    const std::uint32_t total = image.totalSize();
    std::uint32_t written = 0;
    while (written < total) {
        std::uint32_t length = total - written;
        const std::uint8_t* chunk = image.chunkAt(written, &length);
        if (!chunk || length == 0) {
            errno = EIO;
            return false;
        }
        length = std::min(length, total - written);
        if (!file.write(chunk, length)) return false;
        written += length;
    }
    FILE* stream = file.stream();
    return stream && std::fflush(stream) == 0;
}

void removeQuietly(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}

} // namespace

// DG_CONTROL / DAT_SETUPFILEXFER / MSG_GET
Twpp::Result vorlan_ds::setupFileXferGet(const Twpp::Identity&, TW_SETUPFILEXFER& data) {
    fileXfer_.fileName.copyTo(data.FileName);
    data.Format = fileXfer_.format;
    data.VRefNum = fileXfer_.vRefNum;
    return Twpp::Result::success();
}

// DG_CONTROL / DAT_SETUPFILEXFER / MSG_GETDEFAULT
Twpp::Result vorlan_ds::setupFileXferGetDefault(const Twpp::Identity&, TW_SETUPFILEXFER& data) {
    Twpp::setFixedField(data.FileName, kDefaultFileName);
    data.Format = TWFF_BMP;
    return Twpp::Result::success();
}

// DG_CONTROL / DAT_SETUPFILEXFER / MSG_SET: stored as given.
Twpp::Result vorlan_ds::setupFileXferSet(const Twpp::Identity&, TW_SETUPFILEXFER& data) {
    fileXfer_.fileName = Twpp::Str255::fromField(data.FileName);
    fileXfer_.format = data.Format;
    fileXfer_.vRefNum = data.VRefNum;
    return Twpp::Result::success();
}

// DG_CONTROL / DAT_SETUPFILEXFER / MSG_RESET: BMP into a new temporary file "VL...".
Twpp::Result vorlan_ds::setupFileXferReset(const Twpp::Identity&, TW_SETUPFILEXFER&) {
    fileXfer_.format = TWFF_BMP;
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = folder && *folder ? folder : "/tmp/";
    if (pattern.back() != '/') pattern += '/';
    pattern += std::string(kTempNamePrefix) + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) return Twpp::Result::failure(Twpp::ConditionCode::BadProtocol);
    ::close(fd);
    const std::string name(buffer.data());
    // A name cut to the field would name another file.
    if (name.size() > Twpp::Str255::capacity) {
        removeQuietly(name);
        return Twpp::Result::failure(Twpp::ConditionCode::BadProtocol);
    }
    fileXfer_.fileName = Twpp::Str255(name);
    return Twpp::Result::success();
}

// DG_IMAGE / DAT_IMAGEFILEXFER / MSG_GET
Twpp::Result vorlan_ds::imageFileXferGet(const Twpp::Identity&) {
    using namespace vlds;
    if (!scanner_) return Twpp::Result::failure(Twpp::ConditionCode::SeqError);
    if (scanner_->imageCount(-1) == 0) return noImageResult();
    ImageRef image(scanner_->takeImage(vlsane::KindFile));
    if (!image) return Twpp::Result::failure(Twpp::ConditionCode::SeqError);

    const std::string driverPath = image->filePath() ? image->filePath() : "";
    image->prepareFile();
    const std::string target = fileXfer_.fileName.str();
    const bool convert = fileXfer_.format != TWFF_BMP;
    Twpp::Result result(Twpp::ConditionCode::Success, Twpp::ReturnCode::XferDone);
    int detail = 0; // the move's or the conversion's answer, or errno, for the final log line

    // The BMP goes to the target itself, or for a conversion first to a new file beside it that goes
    // when the transfer ends (never committed), so no stale file can stand in for it.
    std::optional<vl::AtomicFile> staging;
    if (convert) {
        staging.emplace(target, kPageFile);
        if (!staging->ok()) {
            detail = errno;
            logText(kLogError,
                    L"CreateFile(" + narrowToWide(target) + L") = " + std::to_wstring(detail) + L"\r\n");
            result = writeError();
        }
    }
    const std::string stagingPath = staging ? staging->tempPath() : target;

    bool movedDriverFile = false;
    if (result.returnCode() == Twpp::ReturnCode::XferDone) {
        if (!driverPath.empty()) {
            logText(kLogInfo, L"Map file to " + narrowToWide(target) + L"\r\n");
            detail = moveFileSilently(driverPath, stagingPath);
            if (detail == 0) {
                movedDriverFile = true;
            } else {
                result = writeError();
            }
        } else if (staging) {
            if (!writeImageBytes(*image, *staging)) {
                detail = errno;
                result = writeError();
            }
        } else {
            // Written beside the target and renamed over it: the target is never a partial file.
            vl::AtomicFile page(target, kPageFile);
            if (!page.ok() || !writeImageBytes(*image, page) || !page.commit()) {
                detail = errno;
                logText(kLogError,
                        L"CreateFile(" + narrowToWide(target) + L") = " + std::to_wstring(detail) + L"\r\n");
                result = writeError();
            }
        }
    }

    if (convert && result.returnCode() == Twpp::ReturnCode::XferDone) {
        // Converted beside the target and renamed over it: a failed conversion leaves the file that
        // was there before, never a partial one.
        vl::AtomicFile converted(target, kPageFile);
        vlsane::ConvertRecord record{};
        record.version = 2;
        record.sourceCount = 1;
        record.sourcePath = stagingPath.c_str();
        record.sourcePathLength = static_cast<std::uint32_t>(stagingPath.size());
        record.fileFormat = fileXfer_.format;
        record.jpegQuality = jpegQuality_;
        record.compression = compression_;
        record.targetCount = 1;
        record.targetPath = converted.tempPath().c_str();
        record.targetPathLength = static_cast<std::uint32_t>(converted.tempPath().size());
        detail = converted.ok() ? scanner_->convertImage(&record) : errno;
        if (detail == 0 && !converted.commit()) detail = errno;
        if (detail != 0) {
            // The driver's own file goes back where it was, so the queued page still has it.
            if (movedDriverFile && moveFileSilently(stagingPath, driverPath) == 0) movedDriverFile = false;
            result = writeError();
        }
    }

    if (result.returnCode() == Twpp::ReturnCode::XferDone) {
        if (movedDriverFile) image->keepFile(true); // the file now lives under the target's name
        scanner_->removeImage(image.get());
    }
    const bool succeeded = result.condition() == Twpp::ConditionCode::Success;
    logFormat(kLogInfo, L"%ls: status = %d(Fail: 0x%x)\r\n", narrowToWide(target).c_str(), succeeded ? 1 : 0,
              static_cast<unsigned>(detail));
    return result;
}
