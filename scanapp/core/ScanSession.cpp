#include "ScanSession.h"

#include "DeviceUser.h"

#include <QCoreApplication>
#include <QEvent>

ScanSession::ScanSession(QObject* parent) : QObject(parent) {
    useOcrWorker(OcrQueue::defaultWorkerProgram());
    // The automatic type: queued from a writer thread, at once from finishScan() on the GUI thread.
    connect(&writer_, &ScanPageWriter::pageWritten, this, &ScanSession::announcePage);
}

ScanSession::~ScanSession() {
    // A file the writer still announces while the members go reaches nothing.
    disconnect(&writer_, nullptr, this, nullptr);
}

void ScanSession::connectDevice(DeviceUser* device) {
    if (!device) return;
    connect(
        device, &DeviceUser::newImage, this, [this](void* image) { writePage(static_cast<VLImage>(image)); },
        Qt::DirectConnection);
    // Both come before the device's end on the transfer thread; kept here for finishScan().
    connect(device, &DeviceUser::pageLost, this, &ScanSession::pageNotReceived, Qt::DirectConnection);
    connect(device, &DeviceUser::scanStopped, this, &ScanSession::deviceStopped, Qt::DirectConnection);
    // On the transfer thread, before the end of the scan is queued: every page of the scan is
    // written and its file queued to announcePage() first. The order of these connections is what
    // guarantees it.
    // The batch's open file is closed there too, on a writer thread.
    connect(device, &DeviceUser::scanFinishEvent, &writer_, &ScanPageWriter::finishPages,
            Qt::DirectConnection);
    connect(device, &DeviceUser::scanWorkingEvent, this, &ScanSession::deviceWorking, Qt::QueuedConnection);
    connect(device, &DeviceUser::scanFinishEvent, this, &ScanSession::deviceFinished, Qt::QueuedConnection);
}

void ScanSession::disconnectDevice(DeviceUser* device) {
    if (!device) return;
    disconnect(device, nullptr, this, nullptr);
    disconnect(device, nullptr, &writer_, nullptr);
}

void ScanSession::deviceWorking() {
    setScanning(true);
    emit scanWorking(startRecognition());
}

void ScanSession::deviceFinished() {
    setScanning(false);
    emit scanFinished();
}

void ScanSession::announcePage(const QString& file) {
    const int position = state_.takePagePosition();
    emit pageReady(file, position);
    // Listed first, then handed over: a file renamed after its recognition failed is listed already.
    ocr_->post(file); // false when no recognition runs: nothing to free
}

bool ScanSession::startCacheScan(const QString& cacheFolder, bool single, int insertAt) {
    if (isBusy()) return false; // the running scan's writer stays as it is
    state_.startCacheScan(single, insertAt);
    writer_.startCacheScan(cacheFolder);
    beginStart();
    return true;
}

bool ScanSession::startBatchScan(const AquireIntoParam& param, const QDate& today) {
    if (isBusy()) return false;
    state_.startBatchScan();
    writer_.startBatchScan(param, today);
    beginStart();
    return true;
}

bool ScanSession::continueScan() {
    if (isBusy()) return false;
    beginStart();
    return true;
}

void ScanSession::beginStart() {
    received_ = 0;
    stop_ = ScanStop::None;
    state_.setPhase(ScanPhase::Starting);
}

void ScanSession::startRefused() {
    if (state_.phase() == ScanPhase::Starting) state_.setPhase(ScanPhase::Idle);
}

void ScanSession::setScanning(bool scanning) {
    if (scanning) {
        // A scan started from the device's own interface has had no command: it starts here.
        if (state_.phase() == ScanPhase::Idle) {
            received_ = 0;
            stop_ = ScanStop::None;
        }
        state_.setPhase(ScanPhase::Scanning);
    } else {
        state_.setPhase(ScanPhase::Finishing);
    }
}

void ScanSession::writePage(VLImage image) {
    const int page = received_.fetch_add(1) + 1;
    uint64_t start = 0;
    uint64_t end = 0;
    VLBase_GetTickCount(&start);
    writer_.writePage(image); // waits while the writer's queue is full
    VLBase_GetTickCount(&end);
    double seconds = 0;
    VLBase_GetIntervalSeconds(start, end, &seconds);
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "scan page %d handed to the writer after %f seconds", page,
                     seconds);
}

void ScanSession::pageNotReceived() {
    received_.fetch_add(1);
    writer_.pageNotReceived();
}

void ScanSession::deviceStopped(int reason) {
    switch (reason) {
    case VLTWAIN_DSEVENT_PAPERJAM:
        stop_ = ScanStop::PaperJam;
        return;
    case VLTWAIN_DSEVENT_DOUBLEFEED:
        stop_ = ScanStop::DoubleFeed;
        return;
    case VLTWAIN_DSEVENT_DEVICELOST:
        stop_ = ScanStop::DeviceLost;
        return;
    default:
        return;
    }
}

bool ScanSession::startRecognition() {
    if (!writer_.writesOcrFiles()) return false;
    const AquireIntoParam batch = writer_.batchParam();
    return ocr_->start({writer_.recognitionNote()});
}

ScanSession::Ending ScanSession::finishScan(const std::function<bool()>& whileHandingOver) {
    writer_.finishScan();
    // A file that the end closed on a writer thread (when the device's end did not close it already)
    // has its announcement waiting in this thread's queue: it is listed and handed over first.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (ocr_->isRunning()) {
        ocr_->finish();
        if (whileHandingOver && !whileHandingOver()) ocr_->abandonWaitingFiles();
        ocr_->wait();
    }
    Ending ending;
    // Lost pages and those kept for the next start are told apart, with their numbers and where the
    // pages of the batch's files are.
    ending.lostPagesText = ScanPageWriter::pagesText(writer_.takePagesReport());
    ending.single = state_.isSingleScan();
    ending.stop = stop_.exchange(ScanStop::None);
    ending.pagesReceived = received_.exchange(0);
    ending.mayContinue = ending.stop != ScanStop::DeviceLost;
    QStringList lines;
    const QString stopped = stopText(ending.stop, ending.pagesReceived);
    if (!stopped.isEmpty()) lines << stopped;
    if (!ending.lostPagesText.isEmpty()) lines << ending.lostPagesText;
    ending.endText = lines.join(QLatin1Char('\n'));
    state_.setPhase(ScanPhase::Idle);
    return ending;
}

QString ScanSession::stopText(ScanStop stop, int pagesReceived) {
    const bool before = pagesReceived <= 0;
    switch (stop) {
    case ScanStop::PaperJam:
        //: %1 is the number of the last page the scanner fed
        return before ? tr("Paper jam before the first page: clear the jam, then continue.")
                      : tr("Paper jam after page %1: clear the jam, then continue.").arg(pagesReceived);
    case ScanStop::DoubleFeed:
        //: %1 is the number of the last page the scanner fed
        return before ? tr("Two sheets were fed at once before the first page: put them back, then continue.")
                      : tr("Two sheets were fed at once after page %1: put them back, then continue.")
                            .arg(pagesReceived);
    case ScanStop::DeviceLost:
        //: %1 is the number of the last page the scanner fed
        return before ? tr("The scanner was disconnected before the first page.")
                      : tr("The scanner was disconnected after page %1.").arg(pagesReceived);
    case ScanStop::None:
        break;
    }
    return QString();
}

bool ScanSession::useOcrWorker(const QString& program) {
    if (state_.phase() == ScanPhase::Starting || isScanning()) return false;
    ocr_.reset();
    ocr_ = std::make_unique<OcrQueue>(program, 0, this);
    // Passed on from the thread that emits it; the receiver's connection decides where it runs.
    connect(ocr_.get(), &OcrQueue::recognitionFinished, this, &ScanSession::recognitionFinished,
            Qt::DirectConnection);
    connect(ocr_.get(), &OcrQueue::fileRenamed, this, &ScanSession::recognitionFileRenamed,
            Qt::DirectConnection);
    return true;
}
