// The pages of a batch scan as named files in the batch folder, by the batch parameters: parity is
// the caller's; here the dated sub-folder, the blank-page and colour sub-folders, numbering around
// existing files, multi-page files, and TIFF data under the final name for text-recognition formats.
// A file never replaces one that has its name. The pages of a multi-page file are kept in a journal
// beside it as they come (BatchJournal), and the file is made from them when it closes, claiming a
// free name. A page that cannot be kept is lost alone: the file closes with the pages before it and
// the next page starts the next file. A file that cannot be made yet (a full disk) is tried again
// with the next page and at the end of the scan; its pages stay in the journal until then, and after
// the program's end until its next start, which makes the file under the name it was opened under:
// that name is kept for it, and the files after it take the next numbers. Which pages of the scan
// (numbered as the scanner fed them) went into which multi-page file, and which are kept for the next
// start, is noted for the end of the scan to tell (takePagePlaces()). A recognition batch notes each
// file it makes, as it makes it, for the next start (recognitionNote()).
//
// Threads: start() on the GUI thread while no page is written; write() and finish() on one writer
// thread at a time, in page order (each page's name depends on the one before), so that closing a
// file never holds the GUI thread; param(), hasOpenFiles() and writesOcrFiles() on any thread. mutex_ guards
// every field below it, and is held while a page is written.
#pragma once

#include "shared/AquireIntoParam.h"
#include "SaveRules.h"

#include "VLBase.h"

#include <QDate>
#include <QList>
#include <QString>

#include <QStringList>

#include "TestHook.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class BatchJournal;
class LeftWorkRecord;
class LostPages;

class BatchFileSink {
public:
    // Lost pages are counted in `lost`, which outlives the sink.
    explicit BatchFileSink(LostPages& lost);
    // A multi-page file still open is made under a free name, unannounced.
    ~BatchFileSink();

    BatchFileSink(const BatchFileSink&) = delete;
    BatchFileSink& operator=(const BatchFileSink&) = delete;

    // The parameters as the batch-scan dialog gives them; the dated sub-folder is added here. Closes,
    // unannounced, a multi-page file left open by a scan never finished.
    void start(const AquireIntoParam& param, const QDate& today);

    // Writes one page, number `page` of the scan as the scanner fed it (from 1; 0 when not known):
    // VL_OK or the code of the failure (the pages lost are counted with their numbers). The files
    // completed meanwhile are appended to *written, in order (none while a multi-page file stays
    // open; the file closed by a failed page, and one that could not be made before, are).
    int write(VLImage image, int page, QStringList* written);

    // Closes an open multi-page file: the files made, in order (empty: none open, or lost).
    QStringList finish();
    // Whether finish() has anything to close or make.
    bool hasOpenFiles() const;

    // The parameters as the scan left them (folder with its date, index advanced).
    AquireIntoParam param() const;

    // Pages kept in the journal of a file that could not be made by the end of the scan: the file
    // they are made into at the next start, the journal folder they are kept in, their numbers in
    // the scan and why the file could not be made now.
    struct KeptPages {
        QString file;
        QString journal; // the journal's folder, ending in "/"
        QList<int> pages;
        int error = 0;
    };
    // A multi-page file made, and the numbers in the scan of the pages it holds, in order.
    struct SavedPages {
        QString file;
        QList<int> pages;
    };
    struct PagePlaces {
        std::vector<SavedPages> saved;
        std::vector<KeptPages> kept;
    };
    // Where the pages of the multi-page files went since the last call.
    PagePlaces takePagePlaces();

    // For tests: called on the writer thread before each page is written, with the number of the
    // page since the start of the batch (from 1).
    static TestHook<void(int page)>& beforePageForTests();
    bool writesOcrFiles() const;
    // The note of a recognition batch's files for the next start (null for other batches): the
    // recognition holds it until every file's worker ended.
    std::shared_ptr<LeftWorkRecord> recognitionNote() const;

private:
    int writeMultiPage(VLImage image, QStringList* written);
    int writeSinglePage(VLImage image, int pixelType, QString* written);
    // A multi-page file's journal with the numbers in the scan of the pages it keeps.
    struct OpenFile {
        std::unique_ptr<BatchJournal> journal;
        QList<int> pages;
    };

    void closeMultiPageFile(QStringList* closed);
    void closeSinglePages();
    void retryUnmadeFiles(QStringList* made);
    int makeFile(OpenFile& file, QString* made);
    NameOffers names(const QString& folder);
    NameOffers journalNames(const QString& first);
    QString freeName(const QString& folder, AquireIntoParam& naming) const;
    int lose(int code, const QString& where);

    LostPages& lost_;
    mutable std::mutex mutex_;
    AquireIntoParam param_;
    QString currentScanFile_;
    OpenFile open_; // the open multi-page file's pages (no journal: none open)
    // Where single-page files are written before they take their names (for the batch's length).
    std::unique_ptr<BatchJournal> singlePages_;
    // Closed multi-page files that could not be made yet, oldest first.
    std::vector<OpenFile> unmade_;
    int unmadeError_ = VL_OK; // why the last of them could not be made
    PagePlaces places_;       // since the last takePagePlaces()
    int page_ = 0;            // the number in the scan of the page being written
    // The names of files whose pages are kept for the next start: no later batch of this run takes
    // them, so the next start makes them under the numbers they were opened under.
    std::set<QString> reserved_;
    std::shared_ptr<LeftWorkRecord> recognitionNote_;
    bool previousPageBlank_ = true;
    int batchNumber_ = 0;
    int pagesHandedIn_ = 0;
};
