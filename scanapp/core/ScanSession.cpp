#include "ScanSession.h"

#include "DeviceUser.h"

ScanSession::ScanSession(QObject* parent) : QObject(parent) {
    useOcrWorker(OcrQueue::defaultWorkerProgram());
}

ScanSession::~ScanSession() = default;

void ScanSession::connectWindow(QObject* context, Handlers handlers) {
    window_ = context;
    handlers_ = std::move(handlers);
    // The automatic type: queued from a writer thread, at once from finishScan() on the GUI thread.
    connect(&writer_, &ScanPageWriter::pageWritten, context, handlers_.pageWritten);
}

void ScanSession::connectDevice(DeviceUser* device) {
    if (!device || !window_) return;
    connect(device, &DeviceUser::newImage, window_, handlers_.newImage, Qt::DirectConnection);
    // On the transfer thread, before the end of the scan is queued: every page of the scan is
    // written and its file listed first. The order of these connections is what guarantees it.
    connect(device, &DeviceUser::scanFinishEvent, &writer_, &ScanPageWriter::waitUntilWritten,
            Qt::DirectConnection);
    connect(device, &DeviceUser::scanWorkingEvent, window_, handlers_.scanWorking, Qt::QueuedConnection);
    connect(device, &DeviceUser::scanFinishEvent, window_, handlers_.scanFinished, Qt::QueuedConnection);
}

void ScanSession::startCacheScan(const QString& cacheFolder, bool single, int insertAt) {
    state_.startCacheScan(single, insertAt);
    writer_.startCacheScan(cacheFolder);
}

void ScanSession::startBatchScan(const AquireIntoParam& param, const QDate& today) {
    state_.startBatchScan();
    writer_.startBatchScan(param, today);
}

bool ScanSession::startRecognition() {
    return writer_.writesOcrFiles() && ocr_->start();
}

void ScanSession::pageListed(const QString& file) {
    writer_.noteListed();
    ocr_->post(file); // false when no recognition runs: nothing to free
}

ScanSession::Ending ScanSession::finishScan(const std::function<bool()>& whileHandingOver) {
    writer_.finishScan();
    if (ocr_->isRunning()) {
        ocr_->finish();
        if (whileHandingOver && !whileHandingOver()) ocr_->abandonWaitingFiles();
        ocr_->wait();
    }
    Ending ending;
    int lastError = 0;
    const int lost = writer_.takeLostPages(&lastError);
    ending.lostPagesText = ScanPageWriter::lostPagesText(lost, lastError);
    ending.single = state_.isSingleScan();
    return ending;
}

bool ScanSession::useOcrWorker(const QString& program) {
    if (isScanning()) return false;
    ocr_.reset();
    ocr_ = std::make_unique<OcrQueue>(program, 0, this);
    // Passed on from the thread that emits it; the receiver's connection decides where it runs.
    connect(ocr_.get(), &OcrQueue::recognitionFinished, this, &ScanSession::recognitionFinished,
            Qt::DirectConnection);
    connect(ocr_.get(), &OcrQueue::fileRenamed, this, &ScanSession::recognitionFileRenamed,
            Qt::DirectConnection);
    return true;
}
