#include "ExportWorker.h"

#include "shared/ConfigAccess.h"
#include "OutputPaths.h"
#include "shared/SaveRecord.h"
#include "core/LeftWork.h"
#include "core/PrivateFolder.h"
#include "core/SaveRules.h"

#include <VLBase.h>
#include <VLImgFmt.h>
#include <vl_image_ptr.h>
#include <vl_imgfmt_ptr.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kGifFrameDelayMs = 200;
constexpr uint32_t kGifNoTransparency = 0xFFFFFFFF;
constexpr uint32_t kOwnPixelType = 0;
constexpr uint32_t kTopDown = 1;

using Reader = vl::ImgFmtReaderPtr;
using Image = vl::ImagePtr;

std::string bytes(const QString& path) {
    return toLocal8BitString(path);
}

int openReader(const QString& path, Reader* reader, uint32_t* pageCount) {
    VLImgFmtReader raw = nullptr;
    int result = VLImgFmt_OpenImageReader(bytes(path).c_str(), 0, &raw);
    if (result != 0) return result;
    reader->reset(raw);
    *pageCount = 0;
    return VLImgFmt_GetImagePageCount(raw, pageCount);
}

int loadPage(const Reader& reader, uint32_t page, Image* image) {
    VLImage raw = nullptr;
    const int result =
        VLImgFmt_LoadImageFromReader(reader.get(), page, nullptr, kOwnPixelType, kTopDown, &raw);
    if (result != 0) return result;
    if (!raw) return VLIMGFMT_FORMAT_ERROR;
    image->reset(raw);
    return 0;
}

VLImgFmtSaveInfo recordFor(const Image& image, const SaveParams& params) {
    VLImageInfo info{};
    VLBase_GetImageInfo(image.get(), &info);
    return saveRecordFor(static_cast<int>(info.type), params);
}

// The same file, by its real path where it exists.
bool samePath(const QString& a, const QString& b) {
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists()) return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

// Whether the target is one of the files from `from` on, which are still to be read.
bool isInputFrom(const QString& target, const QStringList& files, int from) {
    for (int i = std::max(0, from); i < files.size(); ++i)
        if (samePath(target, files.at(i))) return true;
    return false;
}

// Hands every page of every file to `take` in order, reporting the file about to be read, until the
// stop flag, a failure or the end; counts the pages taken. Answers the first failure, else 0.
int forEachPage(const ExportJob& job, const std::atomic<bool>& stop, const std::function<void(int)>& progress,
                const std::function<int(const Image&)>& take, int* taken) {
    for (int i = 0; i < job.files.size() && !stop; ++i) {
        progress(i);
        Reader reader;
        uint32_t pages = 0;
        if (const int opened = openReader(job.files.at(i), &reader, &pages); opened != 0) return opened;
        for (uint32_t page = 0; page < pages && !stop; ++page) {
            Image image;
            if (const int loaded = loadPage(reader, page, &image); loaded != 0) return loaded;
            if (const int result = take(image); result != 0) return result;
            ++*taken;
        }
    }
    return 0;
}

// The export's own folder for its temporaries, made private in the target folder (so that the
// finished file's rename stays on one file system) and noted for the next start before it is made:
// were the export killed, the next start removes this folder with what it holds, and nothing else.
// Every file is written inside it and then takes its name in the target folder.
class ExportFolder {
public:
    explicit ExportFolder(const ExportJob& job) : job_(job) {
        const int targetFd = ::open(bytes(job.savePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (targetFd < 0) {
            error_ = resultOfWriteErrno(errno);
            return;
        }
        targetFd_ = targetFd;
        for (int attempt = 0; attempt < 100 && !folder_.ok(); ++attempt) {
            const QString name =
                PrivateFolder::freshName(QLatin1Char('.') + job.saveName + QStringLiteral(".export-"));
            note_ = std::make_unique<LeftWorkRecord>(LeftWorkRecord::Kind::Export, job.savePath, name);
            if (!note_->ok()) {
                // Without the note a killed export would leave its folder for good.
                error_ = resultOfErrno(errno != 0 ? errno : EACCES);
                note_.reset();
                return;
            }
            folder_ = PrivateFolder::make(job.savePath, name);
            if (!folder_.ok() && errno != EEXIST) break;
        }
        if (!folder_.ok()) {
            error_ = resultOfWriteErrno(errno);
            note_.reset();
            return;
        }
        // The token that tells the next start this very folder is the export's: noted first.
        const QString token = PrivateFolder::freshName(PrivateFolder::freshName(QStringLiteral("export-")));
        note_->noteFolder(token);
        folder_.writeNew(".export-owner", token.toLatin1());
    }
    ~ExportFolder() {
        if (folder_.ok()) {
            for (const std::string& name : folder_.names())
                folder_.remove(name.c_str());
            folder_.removeWhenEmpty();
        }
        if (targetFd_ >= 0) ::close(targetFd_);
    }
    ExportFolder(const ExportFolder&) = delete;
    ExportFolder& operator=(const ExportFolder&) = delete;

    // 0, or why the folder could not be made.
    int error() const { return error_; }

    // Writes the target through `write` (given the path to write) inside the folder, then gives it
    // the target's name: over an existing file only when the user agreed to replace it (and the
    // one rule for replacing allows it), else only while no file has the name.
    int writeTarget(const QString& target, const FileWrite& write) {
        const bool mayReplace = job_.replaceable.contains(target);
        // A link the user agreed to replace is the file it leads to, replaced in its own folder.
        if (mayReplace && QFileInfo(target).isSymLink()) return writeFileAs(target, true, write);
        if (mayReplace)
            if (const int refusal = replaceRefusal(target); refusal != 0) return refusal;
        const QString name = QFileInfo(target).fileName();
        const std::string file = bytes(name);
        folder_.remove(file.c_str()); // left by a failed write before
        const int written = write(bytes(folder_.inside(name)));
        if (written != 0) {
            folder_.remove(file.c_str());
            return written;
        }
        if (mayReplace) {
            // The replaced file's permissions go on.
            struct stat old {};
            if (::fstatat(targetFd_, file.c_str(), &old, 0) == 0)
                ::fchmodat(folder_.fd(), file.c_str(), old.st_mode & 07777, 0);
            if (::renameat(folder_.fd(), file.c_str(), targetFd_, file.c_str()) == 0) return 0;
        } else if (moveWithoutReplacingAt(folder_.fd(), file, targetFd_, file)) {
            return 0;
        }
        const int error = errno;
        folder_.remove(file.c_str());
        return error == EEXIST ? kFileExists : resultOfErrno(error);
    }

private:
    const ExportJob& job_;
    int targetFd_ = -1;
    std::unique_ptr<LeftWorkRecord> note_;
    PrivateFolder folder_;
    int error_ = 0;
};

// The pages are gathered, then recognised page by page with the progress reported; a stop at any
// point writes nothing, since a shorter document would still cost the recognition of its pages.
int exportRecognised(ExportFolder& folder, const ExportJob& job, const QString& target,
                     const std::atomic<bool>& stop, const std::function<void(int)>& progress,
                     const RecognitionProgress& recognised) {
    std::unique_ptr<DocumentRecognition> recognition;
    int result = makeDocumentRecognition(&recognition);
    if (result != 0) return result;
    int gathered = 0;
    result = forEachPage(
        job, stop, progress, [&recognition](const Image& image) { return recognition->addPage(image.get()); },
        &gathered);
    if (result != 0) return result;
    if (stop) return gathered == 0 ? kExportStoppedEmpty : kExportStopped;
    int reported = -1;
    const auto report = [&](int done, int pages) {
        // Asked every few words: the progress moves once per page.
        if (done != reported && recognised) recognised(done, pages);
        reported = done;
        return stop.load();
    };
    return folder.writeTarget(target,
                              [&](const std::string& path) { return recognition->write(path, report); });
}

int exportGif(ExportFolder& folder, const ExportJob& job, const QString& target,
              const std::atomic<bool>& stop, const std::function<void(int)>& progress) {
    VLImgFmtGifInfo canvas{0, 0};
    for (const QString& file : job.files) {
        Reader reader;
        uint32_t pages = 0;
        if (openReader(file, &reader, &pages) != 0) continue;
        for (uint32_t page = 0; page < pages; ++page) {
            VLImageInfo info{};
            if (VLImgFmt_LoadImageFromReader(reader.get(), page, &info, kOwnPixelType, kTopDown, nullptr) !=
                0)
                continue;
            canvas.width = std::max(canvas.width, info.width);
            canvas.height = std::max(canvas.height, info.height);
        }
    }
    return folder.writeTarget(target, [&](const std::string& path) {
        VLImgFmtGifWriter writer = nullptr;
        int written = 0;
        int result = VLImgFmt_OpenGifWriter(path.c_str(), &canvas, &writer);
        if (result != 0) return result;
        result = forEachPage(
            job, stop, progress,
            [writer](const Image& image) {
                return VLImgFmt_SaveImageToGifWriter(writer, kGifFrameDelayMs, kGifNoTransparency,
                                                     image.get());
            },
            &written);
        if (result == 0 && stop && written == 0) result = kExportStoppedEmpty;
        // A failed export writes nothing; frames are written when the file is closed.
        if (result != 0) {
            VLImgFmt_DiscardGifWriter(writer);
            return result;
        }
        return VLImgFmt_CloseGifWriter(writer);
    });
}

int exportMultiPage(ExportFolder& folder, const ExportJob& job, const QString& target,
                    const std::atomic<bool>& stop, const std::function<void(int)>& progress) {
    return folder.writeTarget(target, [&](const std::string& path) {
        VLImgFmtWriter writer = nullptr;
        int written = 0;
        int result = VLImgFmt_OpenImageWriter(path.c_str(), 0, &writer);
        if (result != 0) return result;
        result = forEachPage(
            job, stop, progress,
            [writer, &job](const Image& image) {
                const VLImgFmtSaveInfo info = recordFor(image, job.params);
                return VLImgFmt_SaveImageToWriter(writer, image.get(), &info);
            },
            &written);
        if (result == 0 && stop && written == 0) result = kExportStoppedEmpty;
        // A failed export leaves the target as it was: the writer goes without writing.
        if (result != 0) {
            VLImgFmt_DiscardImageWriter(writer);
            return result;
        }
        return VLImgFmt_CloseImageWriter(writer);
    });
}

int exportPageFiles(ExportFolder& folder, const ExportJob& job, const std::atomic<bool>& stop,
                    const std::function<void(int)>& progress) {
    int result = 1; // nothing exported
    int counter = 1;
    bool numbered = job.files.size() > 1;
    for (int i = 0; i < job.files.size() && !stop; ++i) {
        progress(i);
        Reader reader;
        uint32_t pages = 0;
        const int opened = openReader(job.files.at(i), &reader, &pages);
        if (opened != 0) return opened;
        if (i == 0) numbered = exportNumbersFiles(job.files.size(), static_cast<int>(pages));
        for (uint32_t page = 0; page < pages && !stop; ++page) {
            const QString target = exportFilePath(job.savePath, job.saveName, job.suffix, numbered, counter);
            if (isInputFrom(target, job.files, i)) return kExportTargetIsInput;
            Image image;
            const int loaded = loadPage(reader, page, &image);
            if (loaded != 0) return loaded;
            const VLImgFmtSaveInfo info = recordFor(image, job.params);
            result = folder.writeTarget(target, [&](const std::string& path) {
                return saveOrOcrImage(image.get(), &info, job.ocr, path.c_str());
            });
            ++counter;
            if (result != 0) return result;
        }
    }
    return result;
}

} // namespace

QStringList exportTargets(const ExportJob& job) {
    if (job.saveAsMulti) return {job.savePath + job.saveName + job.suffix};
    QStringList targets;
    bool numbered = job.files.size() > 1;
    int counter = 1;
    for (int i = 0; i < job.files.size(); ++i) {
        Reader reader;
        uint32_t pages = 0;
        if (openReader(job.files.at(i), &reader, &pages) != 0) break;
        if (i == 0) numbered = exportNumbersFiles(job.files.size(), static_cast<int>(pages));
        for (uint32_t page = 0; page < pages; ++page)
            targets << exportFilePath(job.savePath, job.saveName, job.suffix, numbered, counter++);
    }
    return targets;
}

int runExport(const ExportJob& job, const std::atomic<bool>& stop, const std::function<void(int)>& progress,
              const RecognitionProgress& recognised) {
    if (!job.saveAsMulti) {
        ExportFolder folder(job);
        if (folder.error() != 0) return folder.error();
        return exportPageFiles(folder, job, stop, progress);
    }
    const QString target = job.savePath + job.saveName + job.suffix;
    if (isInputFrom(target, job.files, 0)) return kExportTargetIsInput;
    ExportFolder folder(job);
    if (folder.error() != 0) return folder.error();
    if (job.ocr) return exportRecognised(folder, job, target, stop, progress, recognised);
    if (job.suffix.compare(QLatin1String(".gif"), Qt::CaseInsensitive) == 0)
        return exportGif(folder, job, target, stop, progress);
    return exportMultiPage(folder, job, target, stop, progress);
}
