// Saves pictures of the boxes around text recognition as the window shows them, for looking at them
// under a window manager, and leaves each open for the keyboard: the busy box of Save As with
// recognition (a recognition of the program's own that goes on until it is stopped) and the end of a
// scan whose files were not all recognised. Each picture is written once its box is up; the box then
// waits for a key from outside (Escape, Enter), and what the key did is printed:
//   main_window_recognition_shots <folder> english|chinese
// Runs in a private HOME of its own (the window writes config.ini), never reaching the version server.
#include "ShotsProgram.h"
#include "MainWindow.h"
#include "Widget_StatusBar.h"
#include "ui_MainWindow.h"

#include "core/DocumentRecognition.h"
#include "core/OcrQueue.h"
#include "core/ScanEnd.h"
#include "dialogs/Dialog_SaveAs.h"
#include "dialogs/EmbeddedFileDialog.h"
#include "dialogs/tests/DialogTestSupport.h"
#include "views/VLImgThumb.h"
#include <BusyRequestDialog.h>
#include <UserPrompts.h>
#include <VLImgProc.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

// Runs the event loop for a while: windows placed and painted.
void settle(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A recognition that reads word after word until it is stopped (at most a minute).
class EndlessRecognition : public DocumentRecognition {
public:
    int addPage(VLImage) override { return 0; }
    int write(const std::string&, const std::function<bool(int, int)>& report) override {
        for (int word = 0; word < 12000; ++word) {
            if (report(0, 1)) return kRecognitionStopped;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return VLIMGPROC_OCR_FAILED;
    }
};

// Saves the window system's picture of the first box of the given kind once it has been up a while,
// with its title bar around it; the box stays for the keyboard.
class BoxShot : public QObject {
public:
    BoxShot(std::function<bool(QWidget*)> isBox, QString path)
        : isBox_(std::move(isBox)), path_(std::move(path)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (taken_ || !modal || !isBox_(modal) || !modal->isVisible()) return;
            if (++seen_ < 40) return; // 800 ms: placed and painted by the window manager
            const QRect around = modal->frameGeometry().adjusted(-20, -40, 20, 20);
            QPixmap shot =
                modal->screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height());
            if (shot.isNull()) shot = modal->grab();
            taken_ = shot.save(path_);
            modal->activateWindow();
            std::printf("shot %s\n", qPrintable(path_));
            std::fflush(stdout);
        });
        timer_.start(20);
    }

private:
    std::function<bool(QWidget*)> isBox_;
    QString path_;
    QTimer timer_;
    int seen_ = 0;
    bool taken_ = false;
};

} // namespace

int main(int argc, char** argv) {
    ShotsProgram program(argc, argv);
    if (!program.ready) return 2;
    const QString& folder = program.folder;
    const QString suffix = program.pictureSuffix();
    const QString pages = program.home.path() + QStringLiteral("/Pictures");
    QDir().mkpath(pages);
    const QString page = writePlainPage(pages + QStringLiteral("/page.png"));
    if (page.isEmpty()) return 1;

    MainWindow window(program.language);
    window.show();
    settle(1500);
    window.pageList()->addItems({page}, true);
    settle(500);

    // Save As a recognised PDF: the busy box with its Cancel while the recognition runs on a worker.
    setDocumentRecognitionFactory([](std::unique_ptr<DocumentRecognition>* made) {
        *made = std::make_unique<EndlessRecognition>();
        return 0;
    });
    window.runDialog = [&](QDialog* dialog) {
        auto* saveAs = qobject_cast<Dialog_SaveAs*>(dialog);
        if (!saveAs) return dialog->exec();
        saveAs->setDirectory(pages);
        saveAs->show();
        chooseFilter(saveAs->fileDialog(), 10); // text recognition to PDF
        fileDialogNameEdit(saveAs->fileDialog())->setText(QStringLiteral("recognised"));
        fileDialogAcceptButton(saveAs->fileDialog())->click();
        return saveAs->result();
    };
    {
        BoxShot shot([](QWidget* box) { return qobject_cast<BusyRequestDialog*>(box) != nullptr; },
                     folder + QStringLiteral("saveas-recognising") + suffix);
        window.form()->act_saveAs->trigger();
    }
    const bool written = QFileInfo::exists(pages + QStringLiteral("/recognised.pdf"));
    std::printf("save as: %s; status: %s\n", written ? "a document was written" : "nothing was written",
                qPrintable(window.statusWidget()->statusText()));
    std::fflush(stdout);

    // The end of a scan whose two files were not recognised, as the window composes it.
    const QString failed = OcrQueue::failedFilesText(
        {OcrQueue::unrecognisedFileNote(pages + QStringLiteral("/Ocr001.pdf"),
                                        OcrQueue::Kept::AsImageDocument, QString()),
         OcrQueue::unrecognisedFileNote(pages + QStringLiteral("/Ocr002.rtf"), OcrQueue::Kept::RenamedToTiff,
                                        pages + QStringLiteral("/Ocr002.tif"))});
    const ScanEndBox box = scanEndBox(QString(), true, failed);
    {
        BoxShot shot([](QWidget* box) { return qobject_cast<QMessageBox*>(box) != nullptr; },
                     folder + QStringLiteral("scan-end-recognition-failed") + suffix);
        const bool yes =
            userPrompts().askYesNo(&window, box.icon, MainWindow::tr("Prompt"), box.text, YesEffect::Keeps);
        std::printf("scan end: %s\n", yes ? "continue scanning" : "no more scanning");
        std::fflush(stdout);
    }
    setDocumentRecognitionFactory({});
    return 0;
}
