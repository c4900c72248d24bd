// The pages of a multi-page batch file, kept on disk as they arrive until the file is made from them,
// each in the form the file holds it and written once: a hidden folder beside the batch file
// (".<name>.pages-XXXXXX", private to the user) holds a manifest with the batch file's name, format
// and save parameters, and the pages. Every multi-page file is its own journal ("pages.tif",
// "pages.pdf", "pages.ofd", "pages.gif"; a text-recognition batch's TIFF data too): every page is
// appended to the file when it arrives, as the bytes the file keeps of it (the JPEG at the chosen
// quality, the black-and-white page's CCITT or PNG data, the GIF frame), and the file is whole after
// every page, so a batch needs no more room than its file and one page. A PDF, OFD or GIF journal
// of an earlier version kept each page in a page file and is still made into its file, the document
// put together from the page files without encoding a page again. Once made, the file claims a free
// name in the batch folder without replacing anything, and the folder goes. So a page that cannot
// be written (a full disk) is lost alone, the pages before it still make their file, and a program
// that is killed or crashes leaves its pages behind. Nothing is synced page by page: a killed
// process leaves what it wrote to the system, and the page it was writing is cut off at the next
// start (a page file cut short is told by its checksum); the file made is synced once, before it
// takes its name.
//
// A journal without pages serves a batch of single-page files the same way: each file is written
// inside it and then claims its name, so a killed run leaves no temporary file among the user's.
//
// A journal is recorded in the program's configuration folder before its folder is made, and holds
// an exclusive lock (flock) on its folder for as long as its owner lives. At the next start,
// recoverBatchJournals() (BatchRecovery.h) turns each recorded journal whose lock is free (its owner
// is gone) into its batch file (resume()); a journal of a running copy stays locked and is left
// alone. Nothing outside the recorded journal folders is touched.
//
// The made file is finished inside the journal folder and leaves it by a rename that never replaces
// a file, noted just before with the name it takes and its size and time (BatchJournalFiles.h): a
// file still inside is not made yet, one gone from it is the journal's only where it stands under
// the noted name as noted. When that is not certain, the pages that are left are made into a file.
//
// Threads: one journal belongs to one thread at a time.
#pragma once

#include "shared/AquireIntoParam.h"
#include "SaveRules.h"

#include "VLBase.h"
#include "VLImgFmt.h"

#include <QList>
#include <QString>
#include <QStringList>

#include "PrivateFolder.h"
#include "TestHook.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The result of a resume() stopped before it made its file (the program is ending): the journal is
// left for the next start.
constexpr int kJournalStopped = 0x5A01;

class LeftWorkRecord;

class BatchJournal {
public:
    // What the journal's file becomes: its folder, the batch naming (prefix, index, digits, suffix:
    // the name it was opened under first, then the next free numbers), the file type (0: by suffix)
    // and the save parameters of its pages.
    struct Target {
        AquireIntoParam naming;
        uint32_t fileType = 0;
    };

    // Opens a new journal beside the file `name` (in naming.folder); null with the code of the
    // failure in *result when its record, folder or manifest cannot be made (12 for a full disk):
    // without a record, a killed run's pages could never be found again.
    static std::unique_ptr<BatchJournal> open(const Target& target, const QString& name, int* result);

    // Leaves the journal's pages on disk (made into the file at the next start) unless committed.
    ~BatchJournal();
    BatchJournal(const BatchJournal&) = delete;
    BatchJournal& operator=(const BatchJournal&) = delete;

    // Keeps one page; VL_OK or the code of the failure (12 for a full disk), the page then not kept.
    int addPage(VLImage image);
    // The pages the file is made of.
    int pages() const { return static_cast<int>(kept_.size()); }
    // The name the file was opened under.
    const QString& name() const { return name_; }
    // The journal's folder as made, ending in "/" (for texts).
    QString path() const { return dir_.path(); }

    // Writes a file of its own through the journal: `write` fills a temporary file inside it (named
    // with `suffix`), which then takes the first offered name no file has. So a file being written
    // when the program is killed leaves nothing but the journal, which the next start removes. VL_OK
    // with the name in *claimed, kFileExists when the offers ran out, else the code of the failure.
    int writeFile(const FileWrite& write, const QString& suffix, const NameOffers& offers, QString* claimed);

    // Makes the file from the pages (a TIFF is closed and synced, a document put together from its
    // pages and synced) and gives it the first offered name no file has (the offers from `offers`).
    // VL_OK with the name in *claimed, the journal then gone; else the code of the failure, the
    // pages (or the file made of them) still kept for another try.
    int commit(const NameOffers& offers, QString* claimed);

    // Takes over the journal `folder` that a killed run left, its lock taken (lockFd, closed with the
    // journal; -1 for none), and makes its file as commit() does from every page it finds there
    // that can be read, in order (a TIFF being written is completed first). *pages: how many pages
    // the file is made of; the numbers (from 1) of the pages that could not be read (missing, cut
    // short or damaged) go to *unreadable when given, whether or not the file is made (also those
    // an earlier completion found). `record` is the journal's record in the configuration folder,
    // which goes with the journal. When no page can be read the journal simply goes. Once *stop is
    // set it stops between pages with kJournalStopped, the journal left for the next start.
    static int resume(PrivateFolder folder, const QString& name, const Target& target, int lockFd,
                      const QString& record, const NameOffers& offers, QString* claimed, int* pages,
                      QList<int>* unreadable = nullptr, const std::atomic<bool>* stop = nullptr,
                      LeftWorkRecord* claims = nullptr);

    // Notes each name a file of the journal is about to take, with the file as it is then, in
    // `note` (the files of a recognition batch, settled at the next start should it be killed).
    void noteClaimsIn(LeftWorkRecord* note) { claims_ = note; }

    // The name, inside the journal folder, of the file a journal of the type makes for the batch file
    // `name` until it takes its name: while it is there, the file is not made yet.
    static QString madeFileName(uint32_t fileType, const QString& name);

    // For tests: called just before a made file takes its name (after it is synced).
    static TestHook<void()>& beforeClaimForTests();
    // For tests: called by resume() for every page it looks at.
    static TestHook<void(int page)>& resumePageForTests();

private:
    BatchJournal(PrivateFolder folder, QString name, Target target, int lockFd, QString record);

    // A resumed journal's pages: those that can be read in kept_, the others in unreadable_.
    int findPages();
    // Whether the folder holds page files (VLImgFmt_SaveEncodedPage).
    bool hasPageFiles() const;
    void addToDocument(const std::string& page);
    int makeDocument();
    int claimMadeFile(const NameOffers& offers, QString* claimed);
    void remove();
    bool stopped() const { return stop_ && stop_->load(); }

    PrivateFolder dir_;
    QString folder_; // the journal folder through its descriptor, ending in "/"
    QString name_;
    Target target_;
    uint32_t fileType_ = 0; // the batch file's format, a VLIMGFMT_TYPE_*
    // The file is its own journal (VLImgFmt_OpenJournalWriter), else its pages are kept in page files
    // and the document is put together from them (a PDF, OFD or GIF journal of an earlier version).
    bool ownFile_ = false;
    int lockFd_ = -1;
    QString record_;        // the file recording the journal in the configuration folder
    std::vector<int> kept_; // the numbers of the pages the file is made of, in order
    int lastNumber_ = 0;    // the number of the last page kept or found
    QList<int> unreadable_;
    // The open TIFF journal, or the document being put together from the kept pages as they come (in
    // memory until it closes), until it is closed or fails.
    VLImgFmtWriter writer_ = nullptr;
    size_t documentPages_ = 0; // the kept pages the document holds
    bool made_ = false;        // the file is made and synced, waiting for its name
    const std::atomic<bool>* stop_ = nullptr;
    LeftWorkRecord* claims_ = nullptr;
};
