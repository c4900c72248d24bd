// What a batch journal's folder holds besides its pages, and how a journal is recorded for the next
// start: the manifest (the batch file's name, naming and save parameters), the lock its owner holds
// while it lives, the note of the file it made just before that file takes its name, and the record
// in the program's configuration folder ("batch-journals/"). Shared by the journal (BatchJournal),
// which writes them, and the recovery at start (BatchRecovery), which reads them.
#pragma once

#include "BatchJournal.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>

namespace journal_files {

// The manifest's name inside the journal folder.
constexpr const char* kManifest = "manifest";

// The manifest as "key=value" lines, values percent-encoded.
QByteArray manifestOf(const BatchJournal::Target& target, const QString& name);

// The lock of a journal: an open descriptor holding an exclusive flock, or -1 when another process
// (or another journal of this one) holds it or it cannot be taken.
int lockJournal(const QString& journal, bool create);

// Notes which file the journal made (`made`, finished inside the journal folder) just before it
// claims its name, so that a start after a kill between the claim and the journal's removal finds
// the file under its name instead of making it a second time.
void noteMadeFile(const QString& journal, const std::string& made);

// Removes the journal folder (never through a link): everything in it is the journal's own (a
// private folder of ours). The pages go first, then the manifest, the lock and the note of the made
// file, so that a kill in the middle leaves nothing the next start would make a file of twice, and
// a journal without its lock is known to be on its way out.
void removeJournalFolder(const QString& journal);

// For tests: called with "claimed" just after the made file took its name, and with "unlocked"
// just after the lock went while the folder is removed (where a test kills its writer).
std::function<void(const char* step)>& stepForTests();

// Records the journal folder for the next start, written whole (a temporary file, then its name);
// the record's path, or empty when it could not be written (the journal still works then, and its
// pages stay beside the batch file should the program be killed).
QString recordJournal(const QString& journal);
// Removes a record (empty: none).
void forgetJournalRecord(const QString& record);

} // namespace journal_files
