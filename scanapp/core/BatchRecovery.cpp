#include "BatchRecovery.h"

#include "BatchJournalFiles.h"

#include "shared/BatchFileNaming.h"
#include "shared/ConfigAccess.h"
#include <TextBuffer.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kLock = "lock";
constexpr const char* kRecordFolder = "batch-journals";

QString configFolder() {
    return QString::fromStdString(readGrowingBuffer([](char* buffer, unsigned int size) {
        return VLBase_GetConfigPath(buffer, size) == VL_OK ? FitResult::Fits : FitResult::TooSmall;
    }));
}

QString recordFolder() {
    QString folder = configFolder();
    if (folder.isEmpty()) return QString();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + QLatin1String(kRecordFolder) + QLatin1Char('/');
}

std::string local(const QString& path) {
    return toLocal8BitString(path);
}

// The offers of a recovered file: the name it was opened under, then the next free numbers.
NameOffers offersFrom(AquireIntoParam naming, const QString& first) {
    return [naming, first, step = 0]() mutable {
        if (step++ == 0) return naming.folder + first;
        if (naming.index == INT_MAX) return QString();
        ++naming.index;
        return freeBatchFilePath(naming.folder, naming);
    };
}

} // namespace

namespace journal_files {

QByteArray manifestOf(const BatchJournal::Target& target, const QString& name) {
    const AquireIntoParam& n = target.naming;
    const std::map<QByteArray, QString> values = {
        {"name", name},
        {"folder", n.folder},
        {"prefix", n.namePrefix},
        {"index", QString::number(n.index)},
        {"digits", QString::number(n.digits)},
        {"suffix", n.suffix},
        {"type", QString::number(target.fileType)},
        {"jpegQuality", QString::number(n.saveParams.jpegQuality)},
        {"tiffCompBW", QString::number(n.saveParams.tiffCompBW)},
        {"tiffCompClr", QString::number(n.saveParams.tiffCompClr)},
        {"tiffQuality", QString::number(n.saveParams.tiffQuality)},
    };
    QByteArray text;
    for (const auto& [key, value] : values)
        text += key + '=' + QUrl::toPercentEncoding(value) + '\n';
    return text;
}

bool readManifest(const QString& journal, BatchJournal::Target* target, QString* name) {
    QFile file(journal + QLatin1String(kManifest));
    if (!file.open(QIODevice::ReadOnly)) return false;
    std::map<QByteArray, QString> values;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            values[line.left(equals)] =
                QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(equals + 1)));
    }
    if (values["name"].isEmpty() || values["folder"].isEmpty() || values["suffix"].isEmpty()) return false;
    AquireIntoParam& n = target->naming;
    *name = values["name"];
    n.folder = values["folder"];
    n.namePrefix = values["prefix"];
    n.index = values["index"].toInt();
    n.digits = values["digits"].toInt();
    n.suffix = values["suffix"];
    n.saveParams.jpegQuality = values["jpegQuality"].toInt();
    n.saveParams.tiffCompBW = values["tiffCompBW"].toInt();
    n.saveParams.tiffCompClr = values["tiffCompClr"].toInt();
    n.saveParams.tiffQuality = values["tiffQuality"].toInt();
    target->fileType = values["type"].toUInt();
    return true;
}

int lockJournal(const QString& journal, bool create) {
    const int fd = ::open(local(journal + QLatin1String(kLock)).c_str(),
                          O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void removeJournalFolder(const QString& journal) {
    QDir dir(journal);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        ::unlink(local(journal + entry).c_str());
    ::rmdir(local(journal).c_str());
}

QString recordJournal(const QString& folder) {
    QString record;
    const QString records = recordFolder();
    if (!records.isEmpty() && VLBase_CreateDir(local(records).c_str()) == VL_OK) {
        std::string recordPattern = local(records + QStringLiteral("journal-XXXXXX"));
        std::vector<char> recordName(recordPattern.begin(), recordPattern.end());
        recordName.push_back('\0');
        const int fd = ::mkstemp(recordName.data());
        if (fd >= 0) {
            const std::string path = local(folder);
            const bool written = ::write(fd, path.data(), path.size()) == static_cast<ssize_t>(path.size());
            ::close(fd);
            record = QString::fromLocal8Bit(recordName.data());
            if (!written) {
                ::unlink(recordName.data());
                record.clear();
            }
        }
    }
    return record;
}

void forgetJournalRecord(const QString& record) {
    if (!record.isEmpty()) ::unlink(local(record).c_str());
}

} // namespace journal_files

using namespace journal_files;

RecoveredBatches recoverBatchJournals() {
    RecoveredBatches recovered;
    const QString records = recordFolder();
    if (records.isEmpty()) return recovered;
    QDir dir(records);
    for (const QString& entry : dir.entryList({QStringLiteral("journal-*")}, QDir::Files | QDir::Hidden)) {
        const QString recordPath = records + entry;
        QFile record(recordPath);
        if (!record.open(QIODevice::ReadOnly)) continue;
        const QString journal = QString::fromLocal8Bit(record.readAll());
        record.close();
        // Only a folder of the journal's own making: ".<name>.pages-XXXXXX/" holding a manifest.
        const QString base = QDir(journal).dirName();
        const bool ours = journal.endsWith(QLatin1Char('/')) && base.startsWith(QLatin1Char('.')) &&
                          base.size() > 13 && base.mid(base.size() - 13, 7) == QLatin1String(".pages-");
        struct stat info {};
        if (!ours || ::lstat(local(journal).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            ::unlink(local(recordPath).c_str()); // the journal is gone
            continue;
        }
        const int lockFd = lockJournal(journal, false);
        if (lockFd < 0) continue; // a running copy's, or not a journal after all
        BatchJournal::Target target;
        QString name;
        if (!readManifest(journal, &target, &name)) {
            ::close(lockFd);
            continue;
        }
        int pages = 0;
        QString claimed;
        QList<int> unreadable;
        const int result =
            BatchJournal::resume(journal, name, target, lockFd, recordPath, offersFrom(target.naming, name),
                                 &claimed, &pages, &unreadable);
        if (result != VL_OK) {
            recovered.lostPages += pages;
            recovered.lastError = result;
            VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "interrupted batch not recovered, result %d: %s", result,
                             local(journal).c_str());
        } else if (!claimed.isEmpty()) {
            recovered.files << claimed;
            VLBase_WriteInfo(VLBASE_INFOTYPE_DESC, "interrupted batch recovered: %s", local(claimed).c_str());
        }
        if (!unreadable.isEmpty()) {
            recovered.unreadable.append(
                {claimed.isEmpty() ? target.naming.folder + name : claimed, unreadable});
            VLBase_WriteInfo(VLBASE_INFOTYPE_WARNING, "interrupted batch: %d pages could not be read: %s",
                             static_cast<int>(unreadable.size()), local(journal).c_str());
        }
    }
    return recovered;
}

BatchRecovery::BatchRecovery(QObject* parent) : QObject(parent) {}

BatchRecovery::~BatchRecovery() {
    worker_.wait();
}

void BatchRecovery::start() {
    worker_.start([](const Worker::Control&) { return recoverBatchJournals(); },
                  [this](RecoveredBatches recovered) {
                      if (recovered.files.isEmpty() && recovered.lostPages == 0 &&
                          recovered.unreadable.isEmpty())
                          return;
                      emit found(recovered);
                  });
}
