#include "BatchRecovery.h"

#include "BatchJournal.h"
#include "BatchJournalFiles.h"
#include "LeftWork.h"
#include "PrivateFolder.h"
#include "RecordFiles.h"
#include "SaveRules.h"

#include "shared/AquireIntoScheme.h"
#include "shared/BatchFileNaming.h"
#include "shared/ConfigAccess.h"

#include "VLImgFmt.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace journal_files;

namespace {

std::string local(const QString& path) {
    return toLocal8BitString(path);
}

// The texts here, in the catalogue context "BatchRecovery".
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(BatchRecovery)
};

bool isTiffSuffix(const QString& suffix) {
    return suffix.compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("tiff"), Qt::CaseInsensitive) == 0;
}

// The offers of a recovered file: the name it was opened under, then the next free numbers of its
// batch, all in the journal's parent folder.
NameOffers offersFrom(AquireIntoParam naming, const QString& first) {
    return [naming, first, step = 0]() mutable {
        if (step++ == 0) return naming.folder + first;
        if (naming.index == INT_MAX) return QString();
        ++naming.index;
        return freeBatchFilePath(naming.folder, naming);
    };
}

// The offers of a file whose batch naming is not known (no description): the name it was opened
// under, then "<name> (2).<suffix>" and on.
NameOffers offersBeside(const QString& folder, const QString& first) {
    return [folder, first, step = 0]() mutable {
        ++step;
        if (step == 1) return folder + first;
        if (step > 1000) return QString();
        const QFileInfo name(first);
        const QString suffix = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
        return folder + QStringLiteral("%1 (%2)%3").arg(name.completeBaseName()).arg(step).arg(suffix);
    };
}

// The recovery's own state: what it found.
class Recovery {
public:
    explicit Recovery(const std::atomic<bool>* stop) : stop_(stop) {}

    RecoveredBatches run();

private:
    bool stopped() const { return stop_ && stop_->load(); }
    void recoverJournal(const QString& recordPath);
    // Makes what the journal holds into its file; true when the journal is done with.
    bool makeFile(const QString& recordPath, const records::Values& record, PrivateFolder folder, int lockFd,
                  const QString& fileName);
    // Tells a journal that cannot be used, once: the record remembers what it was told.
    void tellOnce(const QString& recordPath, records::Values values, const QByteArray& key,
                  const QString& folder, const QString& reason);

    const std::atomic<bool>* stop_;
    RecoveredBatches recovered_;
};

RecoveredBatches Recovery::run() {
    const QString folder = recordFolder();
    if (!folder.isEmpty()) {
        records::removeStaleTemporaries(folder);
        for (const QString& record : records::list(folder, QStringLiteral("journal"))) {
            if (stopped()) return recovered_;
            recoverJournal(record);
        }
    }
    if (!stopped()) takeUpLeftWork(&recovered_, stop_);
    return recovered_;
}

void Recovery::tellOnce(const QString& recordPath, records::Values values, const QByteArray& key,
                        const QString& folder, const QString& reason) {
    VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "interrupted batch in %s not usable: %s", local(folder).c_str(),
                     local(reason).c_str());
    if (values["told"] == QLatin1String(key)) return;
    recovered_.unusable.push_back({folder, reason});
    values["told"] = QString::fromLatin1(key);
    records::replace(recordPath, records::encode(values));
}

void Recovery::recoverJournal(const QString& recordPath) {
    QByteArray content;
    if (!records::read(recordPath, &content)) return;
    records::Values values = records::decode(content);
    if (!values.count("journal")) {
        // A record of the path alone, as earlier versions wrote it (a line end tolerated).
        QByteArray path = content;
        while (path.endsWith('\n') || path.endsWith('\r'))
            path.chop(1);
        values.clear();
        values["journal"] = QString::fromLocal8Bit(path);
    }
    QString journal = values["journal"];
    while (journal.endsWith(QLatin1Char('/')))
        journal.chop(1);
    const int slash = journal.lastIndexOf(QLatin1Char('/'));
    const QString base = slash >= 0 ? journal.mid(slash + 1) : QString();
    const QString parent = slash >= 0 ? journal.left(slash + 1) : QString();
    QString fileName;
    if (!journal.startsWith(QLatin1Char('/')) || !isJournalFolderName(base, &fileName)) {
        // Names no journal folder of ours: nothing to look for. Told by the record's own path when it
        // names no folder.
        tellOnce(recordPath, values, "record",
                 journal.startsWith(QLatin1Char('/')) ? values["journal"] : recordPath,
                 Texts::tr("its record names no batch journal"));
        forgetJournalRecord(recordPath);
        return;
    }
    const int parentFd = ::open(local(parent).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) {
        // Away for now (an unplugged disk, an unmounted share, a renamed folder): kept for when it is
        // back.
        const bool away = errno == ENOENT || errno == ENOTDIR;
        tellOnce(recordPath, values, away ? "away" : "parent", parent,
                 away ? Texts::tr("its folder cannot be found; its pages are kept for when it is back")
                      : Texts::tr("its folder cannot be opened: %1").arg(errorText(resultOfErrno(errno))));
        return;
    }
    PrivateFolder folder = PrivateFolder::open(parentFd, parent, base);
    const int error = errno;
    ::close(parentFd);
    if (!folder.ok()) {
        if (error == ENOENT) {
            // A journal being made (no page in it yet) or removed (its file made) has nothing left
            // to find; any other has gone from where its record says: moved, renamed, or its batch
            // folder replaced by another of the name.
            const QString state = values["state"];
            if (state != QLatin1String("opening") && state != QLatin1String("removing"))
                tellOnce(recordPath, values, "gone", parent,
                         Texts::tr("its pages are no longer in this folder (%1 was moved, renamed or "
                                   "removed); they were not found")
                             .arg(base));
        } else if (error == ELOOP || error == ENOTDIR) {
            // A link or a file has taken its name: nothing of ours is there to use.
            tellOnce(recordPath, values, "taken", parent,
                     Texts::tr("something else has taken the name of its folder; that was left as it is"));
        } else {
            tellOnce(recordPath, values, "open", parent,
                     Texts::tr("it cannot be opened: %1").arg(errorText(resultOfErrno(error))));
            return;
        }
        forgetJournalRecord(recordPath);
        return;
    }
    struct stat info {};
    if (::fstat(folder.fd(), &info) != 0 || info.st_uid != ::geteuid()) {
        tellOnce(recordPath, values, "owner", parent,
                 Texts::tr("it belongs to another user; it was left as it is"));
        forgetJournalRecord(recordPath);
        return;
    }
    int lockFd = -1;
    if (lockJournal(folder, false, &lockFd) == Lock::Held) return; // a running copy's (or this one's)
    if (!holdsJournal(folder, fileName)) {
        if (lockFd >= 0) ::close(lockFd);
        // A journal killed while its folder was made holds nothing of a batch (its lock at most):
        // it goes. Any other folder is left as it is.
        const std::vector<std::string> names = folder.names();
        if (names.empty() || (names.size() == 1 && names.front() == kLock)) {
            if (!names.empty()) folder.remove(kLock);
            folder.removeWhenEmpty();
        } else {
            tellOnce(recordPath, values, "foreign", parent,
                     Texts::tr("its folder %1 holds no pages of a batch; it was left as it is").arg(base));
        }
        forgetJournalRecord(recordPath);
        return;
    }
    if (makeFile(recordPath, values, std::move(folder), lockFd, fileName)) forgetJournalRecord(recordPath);
}

bool Recovery::makeFile(const QString& recordPath, const records::Values& record, PrivateFolder folder,
                        int lockFd, const QString& fileName) {
    const QString parent = folder.parent();
    const QString journal = folder.path();
    QByteArray manifest;
    const bool described = folder.read(kManifest, &manifest);
    records::Values values = records::decode(manifest);
    BatchJournal::Target target;
    AquireIntoParam& naming = target.naming;
    // The file goes beside the journal, under the name the journal folder was made for: the
    // description decides neither.
    naming.folder = parent;
    naming.namePrefix = values["prefix"];
    naming.index = values["index"].toInt();
    naming.digits = values["digits"].toInt();
    // The suffix is the name's, whatever the description says: it decides what the file holds.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    naming.suffix = dot > 0 ? fileName.mid(dot + 1) : QString();
    naming.saveParams.jpegQuality = values["jpegQuality"].toInt();
    naming.saveParams.tiffCompBW = values["tiffCompBW"].toInt();
    naming.saveParams.tiffCompClr = values["tiffCompClr"].toInt();
    naming.saveParams.tiffQuality = values["tiffQuality"].toInt();
    // What the journal holds decides its kind: a TIFF (also a recognition batch's TIFF data) is its
    // own file; anything else is made by the name's suffix.
    const bool tiff =
        folder.has(kTiffFile) || values["type"].toUInt() == VLIMGFMT_TYPE_TIFF || isTiffSuffix(naming.suffix);
    target.fileType = tiff ? static_cast<uint32_t>(VLIMGFMT_TYPE_TIFF) : 0u;
    const bool recognition = tiff && !isTiffSuffix(naming.suffix);

    // A made file gone from the journal is the journal's only where it stands as noted just before
    // it took its name; else the pages left are made into a file.
    ClaimNote note;
    const QString madeName = BatchJournal::madeFileName(target.fileType, fileName);
    if (!folder.has(local(madeName).c_str()) && !folder.has(local(fileName).c_str()) &&
        readClaimNote(folder, &note)) {
        const QString claimed = claimedFile(folder, note);
        if (!claimed.isEmpty()) {
            recovered_.files << claimed;
            if (lockFd >= 0) ::close(lockFd);
            if (recognition && !settleRecognitionFile(claimed, &recovered_)) {
                struct stat made {};
                if (::stat(local(claimed).c_str(), &made) == 0) {
                    LeftWorkRecord later(LeftWorkRecord::Kind::Recognition, parent);
                    later.noteFile(claimed, made);
                    later.leaveForNextStart();
                }
            }
            setRecordState(recordPath, journal, RecordState::Removing);
            removeJournal(folder, fileName);
            return true;
        }
        VLBase_WriteInfo(
            VLBASE_INFOTYPE_WARNING,
            "interrupted batch's file is not under its name as noted; its pages are made again: %s",
            local(journal).c_str());
    }
    const bool sane = fileName != QLatin1String(".") && fileName != QLatin1String("..") &&
                      !fileName.contains(QLatin1Char('\\'));
    if (!sane) {
        if (lockFd >= 0) ::close(lockFd);
        tellOnce(recordPath, record, "manifest", parent,
                 Texts::tr("its description names no file of a batch; its pages are kept"));
        return false;
    }
    // The batch's further numbers where its description gives them in range; else names beside the
    // first.
    const bool furtherNames = described && bringBatchNamingIntoRange(naming);
    if (!described)
        VLBase_WriteInfo(VLBASE_INFOTYPE_WARNING, "interrupted batch without its description: %s",
                         local(journal).c_str());
    const NameOffers offers = furtherNames ? offersFrom(naming, fileName) : offersBeside(parent, fileName);
    // While the file is made and settled, a kill leaves this note, so that the next start settles
    // the recognition batch's file still.
    std::unique_ptr<LeftWorkRecord> later;
    if (recognition) later = std::make_unique<LeftWorkRecord>(LeftWorkRecord::Kind::Recognition, parent);
    int pages = 0;
    QString made;
    QList<int> unreadable;
    const int result = BatchJournal::resume(std::move(folder), fileName, target, lockFd, recordPath, offers,
                                            &made, &pages, &unreadable, stop_, later.get());
    if (result == kJournalStopped) return false; // left for the next start
    if (!unreadable.isEmpty()) {
        recovered_.unreadable.append({made.isEmpty() ? parent + fileName : made, unreadable});
        VLBase_WriteInfo(VLBASE_INFOTYPE_WARNING, "interrupted batch: %d pages could not be read: %s",
                         static_cast<int>(unreadable.size()), local(journal).c_str());
    }
    if (result != VL_OK) {
        // Told at every start until the file can be made, with its folder.
        recovered_.unmade.append({parent, pages, result});
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "interrupted batch not recovered, result %d: %s", result,
                         local(journal).c_str());
        return false;
    }
    if (!made.isEmpty()) {
        VLBase_WriteInfo(VLBASE_INFOTYPE_DESC, "interrupted batch recovered: %s", local(made).c_str());
        recovered_.files << made;
        if (recognition && !settleRecognitionFile(made, &recovered_)) later->leaveForNextStart();
    }
    return true;
}

} // namespace

RecoveredBatches recoverBatchJournals(const std::atomic<bool>* stop) {
    return Recovery(stop).run();
}

BatchRecovery::BatchRecovery(QObject* parent) : QObject(parent) {}

BatchRecovery::~BatchRecovery() {
    worker_.stopAndWait();
}

void BatchRecovery::start() {
    worker_.start([](const Worker::Control& control) { return recoverBatchJournals(&control.stopFlag()); },
                  [this](RecoveredBatches recovered) {
                      if (recoveredBatchesText(recovered).isEmpty()) return;
                      emit found(recovered);
                  });
}
