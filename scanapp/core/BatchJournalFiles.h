// What a batch journal's folder holds besides its pages, and how a journal is recorded for the next
// start: the manifest (the batch file's name, naming and save parameters), the lock its owner holds
// while it lives, and the record in the program's configuration folder ("batch-journals/"). Shared by
// the journal (BatchJournal), which writes them, and the recovery at start (BatchRecovery), which
// reads them.
#pragma once

#include "BatchJournal.h"

#include <QByteArray>
#include <QString>

namespace journal_files {

// The manifest's name inside the journal folder.
constexpr const char* kManifest = "manifest";

// The manifest as "key=value" lines, values percent-encoded.
QByteArray manifestOf(const BatchJournal::Target& target, const QString& name);
// Reads the manifest of the journal folder; false when it cannot be read or lacks a name, folder or
// suffix.
bool readManifest(const QString& journal, BatchJournal::Target* target, QString* name);

// The lock of a journal: an open descriptor holding an exclusive flock, or -1 when another process
// (or another journal of this one) holds it or it cannot be taken.
int lockJournal(const QString& journal, bool create);

// Removes the journal folder: everything in it is the journal's own (a private folder of ours).
void removeJournalFolder(const QString& journal);

// Records the journal folder for the next start; the record's path, or empty when it could not be
// written (the journal still works then, and its pages stay beside the batch file should the
// program be killed).
QString recordJournal(const QString& journal);
// Removes a record (empty: none).
void forgetJournalRecord(const QString& record);

} // namespace journal_files
