// A batch journal's own files and how a journal is recorded for the next start, in one place: the
// journal folder (".<batch file name>.pages-XXXXXX", a PrivateFolder) holds the manifest (the batch
// file's name, naming and save parameters), the lock its owner holds while it lives, the note of the
// name its made file is about to take (with the file's size and time, to know it there later), the
// numbers of pages found unreadable, and the pages; the record in the configuration folder
// ("batch-journals/") names the folder and says how far the journal is (being made, open, being
// removed). Every file of the folder is written, read, listed and removed through the folder's
// descriptor. Shared by the journal (BatchJournal), which writes them, and the recovery at start
// (BatchRecovery), which reads them.
#pragma once

#include "BatchJournal.h"
#include "PrivateFolder.h"
#include "TestHook.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace journal_files {

// The journal's file names.
constexpr const char* kManifest = "manifest";
constexpr const char* kLock = "lock";
constexpr const char* kClaimNote = "made";
constexpr const char* kUnreadable = "unreadable";
// A TIFF journal: the file itself, its pages appended as they come.
constexpr const char* kTiffFile = "pages.tif";
// The file a multi-page batch file is written as inside its journal ("pages.tif", "pages.pdf",
// "pages.ofd", "pages.gif"), its pages appended as they come and whole after each; empty for a
// format that is not its own journal.
QString ownFileName(uint32_t fileType);
// The journal folder's name after "." and the batch file's name; six letters or digits follow.
constexpr const char* kFolderStem = ".pages-";

// The journal folder's name for the batch file `fileName` (without its six last characters).
QString folderStem(const QString& fileName);
// Whether `folder` is named like a journal folder; the batch file's name in *fileName.
bool isJournalFolderName(const QString& folder, QString* fileName);
// Whether the folder holds anything of a journal (a manifest, pages, a note of its made file): a
// folder that does not is never emptied.
bool holdsJournal(const PrivateFolder& folder, const QString& fileName);

// The manifest as "key=value" lines, values percent-encoded.
QByteArray manifestOf(const BatchJournal::Target& target, const QString& name);

// Takes the journal's lock: the folder's own flock, and the lock file's while there is one
// (created when `create`). Locked, held by a living owner (another process, or another journal of
// this one), or not known (the file system locks no folders and the lock file is gone: decides
// nothing, the journal is taken as any other). *lockFd: the lock file's descriptor, or -1.
enum class Lock { Taken, Held, Failed };
Lock lockJournal(PrivateFolder& folder, bool create, int* lockFd);

// The note written just before the made file takes the name `name` in the journal's parent: the
// name, and the file's size, change time and identity, so that a later start knows the file there
// for the journal's own only when all of them agree.
struct ClaimNote {
    QString name;
    qint64 size = -1;
    qint64 modified = 0; // nanoseconds
    quint64 device = 0;
    quint64 inode = 0;
};
bool writeClaimNote(PrivateFolder& folder, const QString& name, const struct stat& made);
// The note, when there is a whole one.
bool readClaimNote(const PrivateFolder& folder, ClaimNote* note);
// The noted file, when it stands under its name in the journal's parent as it was noted; its path,
// else empty.
QString claimedFile(const PrivateFolder& folder, const ClaimNote& note);

// Pages found unreadable when the journal was completed (numbers from 1), kept in the journal so
// that a completion that rewrote its file still tells them at a later start.
QList<int> readUnreadable(const PrivateFolder& folder);
void writeUnreadable(PrivateFolder& folder, const QList<int>& pages);

// Removes the journal's own files through its descriptor and then the folder: pages and
// temporaries first, then the lock and the manifest, the note of the made file last (so that a kill
// in the middle leaves what the next start needs to know the file). A name that is not the
// journal's stays, and with it the folder.
void removeJournal(PrivateFolder& folder, const QString& fileName);

// How far a recorded journal is: its folder being made (no page in it yet), open, or being removed
// after its file took its name. A journal not found where its record says is told unless it was
// being made or removed.
enum class RecordState { Opening, Open, Removing };
// Records the journal folder `folder` (its path, ending in "/") for the next start, written whole;
// the record's path, or empty (errno says why).
QString recordJournal(const QString& folder, RecordState state);
void setRecordState(const QString& record, const QString& folder, RecordState state);
// Removes a record (empty: none).
void forgetJournalRecord(const QString& record);
// The records' folder in the configuration folder.
QString recordFolder();

// For tests: called with "folder made" just after a journal's folder was made (before its lock and
// manifest), "claimed" just after the made file took its name, and "unlocked" just after the
// journal's lock went while it is removed (where a test kills its writer).
TestHook<void(const char* step)>& stepForTests();

} // namespace journal_files
