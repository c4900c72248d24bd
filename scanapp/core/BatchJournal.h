// The pages of a multi-page batch file, kept on disk as they arrive until the file is made from them:
// a hidden folder beside the batch file (".<name>.pages-XXXXXX", private to the user) holds each page
// as a losslessly compressed single-page TIFF and a manifest with the batch file's name, format and
// save parameters. The batch file is written beside the pages inside that folder as they come, and
// made again from the pages when that failed; once closed it claims a free name in the batch folder
// without replacing anything, and the folder goes. So a page that cannot be written (a full disk) is lost
// alone, the pages before it still make their file, and a program that is killed or crashes leaves its pages
// behind.
//
// A journal without pages serves a batch of single-page files the same way: each file is written
// inside it and then claims its name, so a killed run leaves no temporary file among the user's.
//
// A journal is recorded in the program's configuration folder while it is open, and holds an
// exclusive lock (flock) on a file inside it for as long as its owner lives. At the next start,
// recoverBatchJournals() (BatchRecovery.h) turns each recorded journal whose lock is free (its owner is gone)
// into its batch file; a journal of a running copy stays locked and is left alone. Nothing outside the
// recorded journal folders is touched.
//
// Threads: one journal belongs to one thread at a time.
#pragma once

#include "shared/AquireIntoParam.h"
#include "SaveRules.h"

#include "VLBase.h"

#include <QString>
#include <QStringList>

#include <memory>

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
    // failure in *result when its folder or manifest cannot be made (12 for a full disk).
    static std::unique_ptr<BatchJournal> open(const Target& target, const QString& name, int* result);

    // Leaves the journal's pages on disk (made into the file at the next start) unless committed.
    ~BatchJournal();
    BatchJournal(const BatchJournal&) = delete;
    BatchJournal& operator=(const BatchJournal&) = delete;

    // Keeps one page; VL_OK or the code of the failure (12 for a full disk), the page then not kept.
    int addPage(VLImage image);
    int pages() const { return pages_; }
    // The name the file was opened under.
    const QString& name() const { return name_; }

    // Writes a file of its own through the journal: `write` fills a temporary file inside it (named
    // with `suffix`), which then takes the first offered name no file has. So a file being written
    // when the program is killed leaves nothing but the journal, which the next start removes. VL_OK
    // with the name in *claimed, kFileExists when the offers ran out, else the code of the failure.
    int writeFile(const FileWrite& write, const QString& suffix, const NameOffers& offers, QString* claimed);

    // Makes the file from the pages and gives it the first offered name no file has (the offers
    // from `offers`). VL_OK with the name in *claimed, the journal then gone; else the code of the
    // failure, the pages still kept for another try.
    int commit(const NameOffers& offers, QString* claimed);

    // Takes over a journal that a killed run left, its lock taken (lockFd, closed with the journal),
    // and makes its file from the pages it finds there, as commit() does; *pages: how many it found.
    // `record` is the journal's record in the configuration folder, which goes with the journal.
    static int resume(const QString& folder, const QString& name, const Target& target, int lockFd,
                      const QString& record, const NameOffers& offers, QString* claimed, int* pages);

private:
    BatchJournal(QString folder, QString name, Target target, int lockFd, QString record);

    QString folder_; // the journal folder, ending in "/"
    QString name_;
    Target target_;
    int lockFd_ = -1;
    QString record_; // the file recording the journal in the configuration folder
    int pages_ = 0;
    // The file written as the pages come, inside the journal folder, so that closing it costs no
    // more than closing a writer; the journal's pages are read again only when it failed.
    void feedLiveWriter(VLImage image, int pixelType);
    void dropLiveWriter();
    std::unique_ptr<vl::AtomicFile> liveFile_;
    VLImgFmtWriter liveWriter_ = nullptr; // writes into liveFile_
    bool liveFailed_ = false;
};
