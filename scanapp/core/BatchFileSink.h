// The pages of a batch scan as named files in the batch folder, by the batch parameters: parity is
// the caller's; here the dated sub-folder, the blank-page and colour sub-folders, numbering around
// existing files, multi-page files, and TIFF data under the final name for text-recognition formats.
// A file never replaces one that has its name. A multi-page file is written under a temporary name
// and claims a free name when it closes; when it cannot be closed or named, it is discarded and its
// pages are lost.
//
// Threads: start() and finish() on the GUI thread while no page is written; write() on one writer
// thread at a time, in page order (each page's name depends on the one before); param() and
// writesOcrFiles() on any thread. mutex_ guards every field below it, and is held while a page is
// written.
#pragma once

#include "shared/AquireIntoParam.h"
#include "SaveRules.h"

#include "VLBase.h"
#include "vl_imgfmt_ptr.h"

#include <QDate>
#include <QString>

#include <memory>
#include <mutex>

class LostPages;

class BatchFileSink {
public:
    // Lost pages are counted in `lost`, which outlives the sink.
    explicit BatchFileSink(LostPages& lost);
    // A multi-page file still open keeps its pages under a free name, unannounced.
    ~BatchFileSink();

    BatchFileSink(const BatchFileSink&) = delete;
    BatchFileSink& operator=(const BatchFileSink&) = delete;

    // The parameters as the batch-scan dialog gives them; the dated sub-folder is added here. Closes,
    // unannounced, a multi-page file left open by a scan never finished.
    void start(const AquireIntoParam& param, const QDate& today);

    // Writes one page: VL_OK with the file in *written when a file is complete (nothing while a
    // multi-page file stays open), or the code of the failure (the pages lost are counted).
    int write(VLImage image, QString* written);

    // Closes an open multi-page file: the name it took, or empty (none open, or lost).
    QString finish();

    // The parameters as the scan left them (folder with its date, index advanced).
    AquireIntoParam param() const;
    bool writesOcrFiles() const;

private:
    int writeMultiPage(VLImage image, int pixelType, QString* written);
    int writeSinglePage(VLImage image, int pixelType, QString* written);
    int closeMultiPageFile(QString* closed);
    NameOffers names(const QString& folder);
    int lose(int code, const QString& where);

    LostPages& lost_;
    mutable std::mutex mutex_;
    AquireIntoParam param_;
    QString currentScanFile_;
    std::unique_ptr<vl::AtomicFile> multiFile_; // the open multi-page file's temporary file
    vl::ImgFmtWriterPtr multiWriter_;           // writes into multiFile_ (goes before it)
    bool previousPageBlank_ = true;
    int batchNumber_ = 0;
    int pagesInMultiFile_ = 0;
};
