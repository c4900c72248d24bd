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

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kDefaultFileName = "VLTwain.bmp";
constexpr const char* kTempNamePrefix = "VL";
constexpr const char* kConversionSuffix = ".src";
constexpr mode_t kPageFileMode = 0644;

Twpp::Result writeError() {
    return Twpp::Result::failure(Twpp::ConditionCode::FileWriteError);
}

// Owns a file descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    bool close() {
        if (m_fd < 0) return true;
        const bool ok = ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }

private:
    int m_fd;
};

// A new, empty file "<target>.XXXXXX<suffix>" in the target's folder; empty path with errno set on failure.
std::string makeUniqueSibling(const std::string& target, const char* suffix) {
    std::string pattern = target + ".XXXXXX" + suffix;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkstemps(buffer.data(), static_cast<int>(std::string(suffix).size()));
    if (fd < 0) return std::string();
    // The file may become the page itself: readable as any file the program writes, not private.
    ::fchmod(fd, kPageFileMode);
    ::close(fd);
    return std::string(buffer.data());
}

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// Writes every byte of the image into the file at path (truncating it); errno tells why not.
bool writeImageBytes(vlsane::ScannedImage& image, const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.get() < 0) return false;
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
        if (!writeAll(file.get(), chunk, length)) return false;
        written += length;
    }
    return ::fsync(file.get()) == 0 && file.close();
}

void removeQuietly(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}

} // namespace

// DG_CONTROL / DAT_SETUPFILEXFER / MSG_GET
Twpp::Result vorlan_ds::setupFileXferGet(const Twpp::Identity&, TW_SETUPFILEXFER& data) {
    fileXfer.fileName.copyTo(data.FileName);
    data.Format = fileXfer.format;
    data.VRefNum = fileXfer.vRefNum;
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
    fileXfer.fileName = Twpp::Str255::fromField(data.FileName);
    fileXfer.format = data.Format;
    fileXfer.vRefNum = data.VRefNum;
    return Twpp::Result::success();
}

// DG_CONTROL / DAT_SETUPFILEXFER / MSG_RESET: BMP into a new temporary file "VL...".
Twpp::Result vorlan_ds::setupFileXferReset(const Twpp::Identity&, TW_SETUPFILEXFER&) {
    fileXfer.format = TWFF_BMP;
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
    fileXfer.fileName = Twpp::Str255(name);
    return Twpp::Result::success();
}

// DG_IMAGE / DAT_IMAGEFILEXFER / MSG_GET
Twpp::Result vorlan_ds::imageFileXferGet(const Twpp::Identity&) {
    using namespace vlds;
    if (!scanner) return Twpp::Result::failure(Twpp::ConditionCode::SeqError);
    if (scanner->imageCount(-1) == 0) return noImageResult();
    ImageRef image(scanner->takeImage(vlsane::KindFile));
    if (!image) return Twpp::Result::failure(Twpp::ConditionCode::SeqError);

    const std::string driverPath = image->filePath() ? image->filePath() : "";
    image->prepareFile();
    const std::string target = fileXfer.fileName.str();
    const bool convert = fileXfer.format != TWFF_BMP;
    Twpp::Result result(Twpp::ConditionCode::Success, Twpp::ReturnCode::XferDone);
    int detail = 0; // the move's or the conversion's answer, or errno, for the final log line

    // The BMP first goes to `staging`: the target itself, or for a conversion a new unique
    // "<target>.XXXXXX.src" that no stale file can stand in for.
    std::string staging = target;
    if (convert) {
        staging = makeUniqueSibling(target, kConversionSuffix);
        if (staging.empty()) {
            detail = errno;
            logText(kLogError, L"CreateFile(" + narrowToWide(target + kConversionSuffix) + L") = " +
                                   std::to_wstring(detail) + L"\r\n");
            result = writeError();
        }
    }

    bool movedDriverFile = false;
    if (result.returnCode() == Twpp::ReturnCode::XferDone) {
        if (!driverPath.empty()) {
            logText(kLogInfo, L"Map file to " + narrowToWide(target) + L"\r\n");
            detail = moveFileSilently(driverPath, staging);
            if (detail == 0) {
                movedDriverFile = true;
            } else {
                removeQuietly(convert ? staging : std::string());
                result = writeError();
            }
        } else if (convert) {
            if (!writeImageBytes(*image, staging)) {
                detail = errno;
                removeQuietly(staging);
                result = writeError();
            }
        } else {
            // Written beside the target and renamed over it: the target is never a partial file.
            const std::string temporary = makeUniqueSibling(target, ".part");
            const bool written = !temporary.empty() && writeImageBytes(*image, temporary);
            if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
                detail = errno;
                logText(kLogError,
                        L"CreateFile(" + narrowToWide(target) + L") = " + std::to_wstring(detail) + L"\r\n");
                removeQuietly(temporary);
                result = writeError();
            }
        }
    }

    if (convert && result.returnCode() == Twpp::ReturnCode::XferDone) {
        vlsane::ConvertRecord record{};
        record.version = 2;
        record.sourceCount = 1;
        record.sourcePath = staging.c_str();
        record.sourcePathLength = static_cast<std::uint32_t>(staging.size());
        record.fileFormat = fileXfer.format;
        record.jpegQuality = jpegQuality;
        record.compression = compression;
        // Converted beside the target and renamed over it: a failed conversion leaves the file that
        // was there before, never a partial one.
        const std::string converted = makeUniqueSibling(target, ".part");
        record.targetCount = 1;
        record.targetPath = converted.c_str();
        record.targetPathLength = static_cast<std::uint32_t>(converted.size());
        detail = converted.empty() ? errno : scanner->convertImage(&record);
        if (detail == 0 && std::rename(converted.c_str(), target.c_str()) != 0) detail = errno;
        if (detail != 0) {
            removeQuietly(converted);
            // The driver's own file goes back where it was, so the queued page still has it.
            if (movedDriverFile && moveFileSilently(staging, driverPath) == 0) movedDriverFile = false;
            result = writeError();
        }
        removeQuietly(staging);
    }

    if (result.returnCode() == Twpp::ReturnCode::XferDone) {
        if (movedDriverFile) image->keepFile(true); // the file now lives under the target's name
        scanner->removeImage(image.get());
    }
    const bool succeeded = result.condition() == Twpp::ConditionCode::Success;
    logFormat(kLogInfo, L"%ls: status = %d(Fail: 0x%x)\r\n", narrowToWide(target).c_str(), succeeded ? 1 : 0,
              static_cast<unsigned>(detail));
    return result;
}
