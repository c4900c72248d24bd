// Saves pictures of the application's messages that name a cause or a count, as the window shows
// them under a window manager: a failed save for each cause (the folder moved away, a read-only file,
// a read-only folder, a full disk, a name too long), a scan refused while the scanner's settings
// window is open, the progress of a one-page recognised export and its end when its window is
// closed, the counts of one file or page, the end of a batch whose disk filled up (which pages are
// in which file, lost, or kept for the next start) with its status line, and the first Save's folder.
// Each box is closed once its picture is taken:
//   main_window_message_shots <folder> english|chinese
// Runs in a private HOME of its own (the window writes config.ini), never reaching the version server.
#include "ShotsProgram.h"
#include "MainWindow.h"
#include "Widget_StatusBar.h"
#include "ui_MainWindow.h"

#include "core/BatchRecovery.h"
#include "core/DeviceTexts.h"
#include "core/DocumentRecognition.h"
#include "core/OcrQueue.h"
#include "core/SaveRules.h"
#include "core/ScanEnd.h"
#include "core/ScanPageWriter.h"
#include "dialogs/Dialog_ExportImageFile.h"
#include "dialogs/Dialog_SaveAs.h"
#include "views/VLImgThumb.h"
#include "views/editing/Dialog_MultiRotateImageFile.h"
#include <UserPrompts.h>
#include <VLTwainUser.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include <sys/stat.h>

namespace {

// Runs the event loop for a while: windows placed and painted.
void settle(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The window system's picture of a widget with its frame and title bar.
void shoot(QWidget* widget, const QString& path) {
    const QRect around = widget->frameGeometry().adjusted(-10, -10, 10, 10);
    QPixmap shot = widget->screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height());
    if (shot.isNull()) shot = widget->grab();
    shot.save(path);
    std::printf("shot %s\n", qPrintable(path));
    std::fflush(stdout);
}

// Takes the picture of the first modal box of the kind once it has been up a while, then hands it
// to `after` (by default the box is closed).
class BoxShot : public QObject {
public:
    BoxShot(std::function<bool(QWidget*)> isBox, QString path, std::function<void(QWidget*)> after = {})
        : isBox_(std::move(isBox)), path_(std::move(path)), after_(std::move(after)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (taken_ || !modal || !isBox_(modal) || !modal->isVisible()) return;
            if (++seen_ < 40) return; // 800 ms: placed and painted by the window manager
            taken_ = true;
            shoot(modal, path_);
            if (after_)
                after_(modal);
            else if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(0);
        });
        timer_.start(20);
    }

private:
    std::function<bool(QWidget*)> isBox_;
    QString path_;
    std::function<void(QWidget*)> after_;
    QTimer timer_;
    int seen_ = 0;
    bool taken_ = false;
};

bool isMessageBox(QWidget* box) {
    return qobject_cast<QMessageBox*>(box) != nullptr;
}

// A recognition that reads its one page until it is stopped (at most a minute).
class EndlessRecognition : public DocumentRecognition {
public:
    int addPage(VLImage) override { return 0; }
    int write(const std::string&, const std::function<bool(int, int)>& report) override {
        for (int word = 0; word < 12000; ++word) {
            if (report(0, 1)) return kRecognitionStopped;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 1;
    }
};

} // namespace

int main(int argc, char** argv) {
    ShotsProgram program(argc, argv);
    if (!program.ready) return 2;
    const QString& folder = program.folder;
    const QString suffix = program.pictureSuffix();
    const QString pages = program.home.path() + QStringLiteral("/Pictures/");
    QDir().mkpath(pages + QStringLiteral("shown"));
    QDir().mkpath(program.home.path() + QStringLiteral("/Documents"));

    MainWindow window(program.language);
    window.resize(1100, 700);
    window.show();
    settle(1500);

    // The first Save of a scanned page opens in Documents.
    {
        BoxShot shot([](QWidget* box) { return qobject_cast<Dialog_SaveAs*>(box) != nullptr; },
                     folder + QStringLiteral("first-save-in-documents") + suffix);
        Dialog_SaveAs save(false, &window);
        save.exec();
    }

    // A page saved in place after its folder was moved away, and one over a read-only file.
    const QString moved = writePlainPage(pages + QStringLiteral("shown/page.png"));
    const QString readOnly = writePlainPage(pages + QStringLiteral("read-only.png"));
    ::chmod(readOnly.toLocal8Bit().constData(), 0444);
    window.pageList()->addItems({moved, readOnly}, true);
    settle(500);
    window.pageList()->setCurrItem(0);
    settle(300);
    QDir().rename(pages + QStringLiteral("shown"), pages + QStringLiteral("moved"));
    {
        BoxShot shot(isMessageBox, folder + QStringLiteral("save-folder-missing") + suffix);
        window.form()->act_save->trigger();
    }
    settle(300);
    shoot(&window, folder + QStringLiteral("save-folder-missing-status") + suffix);
    window.pageList()->setCurrItem(1);
    settle(300);
    shoot(&window, folder + QStringLiteral("status-after-page-change") + suffix);
    {
        BoxShot shot(isMessageBox, folder + QStringLiteral("save-read-only-file") + suffix);
        window.form()->act_save->trigger();
    }

    // The causes the program's user cannot make here as root: composed as a failed save tells them.
    const struct {
        const char* name;
        int code;
    } causes[] = {{"save-folder-read-only", kFolderReadOnly},
                  {"save-disk-full", VL_DISK_FULL},
                  {"save-name-too-long", VL_NAME_TOO_LONG},
                  {"rotate-read-only-file", kNoWritePermission}};
    for (const auto& cause : causes) {
        BoxShot shot(isMessageBox, folder + QLatin1String(cause.name) + suffix);
        userPrompts().inform(
            &window, QMessageBox::Critical, QCoreApplication::translate("SaveCommands", "tips"),
            QCoreApplication::translate("SaveCommands", "save image doc failed: ") + errorText(cause.code));
    }

    // A scan refused while the scanner's settings window is open: the status bar.
    window.statusWidget()->setStatus(scanRefusalText(VLTWAIN_ERR_SETTINGSOPEN), true);
    settle(300);
    shoot(&window, folder + QStringLiteral("scan-settings-window-open") + suffix);

    // A one-page recognised export: its progress names page 1 of 1; closed by its title bar's
    // button, it stops and says so.
    setDocumentRecognitionFactory([](std::unique_ptr<DocumentRecognition>* made) {
        *made = std::make_unique<EndlessRecognition>();
        return 0;
    });
    {
        ExportJob job;
        job.savePath = pages;
        job.saveName = QStringLiteral("export");
        job.suffix = QStringLiteral(".pdf");
        job.saveAsMulti = true;
        job.ocr = true;
        job.files = QStringList{readOnly};
        Dialog_ExportImageFile dialog(job, &window);
        BoxShot progress([](QWidget* box) { return qobject_cast<Dialog_ExportImageFile*>(box) != nullptr; },
                         folder + QStringLiteral("export-page-1-of-1") + suffix,
                         [](QWidget* box) { box->close(); });
        BoxShot stopped(isMessageBox, folder + QStringLiteral("export-closed-stopped") + suffix);
        dialog.exec();
        settle(1500);
    }
    setDocumentRecognitionFactory({});

    // Counts of one.
    {
        const QString failed = OcrQueue::failedFilesText({OcrQueue::unrecognisedFileNote(
            pages + QStringLiteral("Ocr001.pdf"), OcrQueue::Kept::AsImageDocument, QString())});
        const ScanEndBox box = scanEndBox(QString(), false, failed);
        BoxShot shot(isMessageBox, folder + QStringLiteral("count-recognition-failed-1-file") + suffix);
        userPrompts().inform(&window, box.icon, MainWindow::tr("Prompt"), box.text);
    }
    {
        RecoveredBatches recovered;
        recovered.unmade.push_back({pages, 1, VL_DISK_FULL});
        recovered.unreadable.push_back({pages + QStringLiteral("VLScan001.pdf"), {3}});
        BoxShot shot(isMessageBox, folder + QStringLiteral("count-recovery-1-page") + suffix);
        userPrompts().inform(&window, QMessageBox::Warning, MainWindow::tr("tips"),
                             recoveredBatchesText(recovered));
    }
    // The end of a batch whose disk filled up: which pages are in which file, which were lost, and
    // which are kept in a journal for the next start; the first line also goes to the status bar.
    {
        const QString batch = pages + QStringLiteral("2026-12-14/");
        ScanPageWriter::PagesReport lost;
        for (int page = 7; page <= 10; ++page)
            lost.lost.push_back({page, VL_DISK_FULL});
        lost.places.saved.push_back({batch + QStringLiteral("VLScan001.pdf"), {1, 2, 3, 4, 5, 6}});
        ScanPageWriter::PagesReport kept;
        kept.lost = {{4, VL_DISK_FULL}, {5, VL_DISK_FULL}};
        kept.places.saved.push_back({batch + QStringLiteral("VLScan001.tif"), {1, 2, 3}});
        kept.places.kept.push_back({batch + QStringLiteral("VLScan003.tif"),
                                    batch + QStringLiteral(".VLScan003.tif.pages-Ab12Cd/"),
                                    {6, 7, 8},
                                    VL_DISK_FULL});
        const struct {
            const char* name;
            const ScanPageWriter::PagesReport& report;
        } ends[] = {{"scan-end-full-disk-pages-lost", lost}, {"scan-end-full-disk-pages-kept", kept}};
        for (const auto& end : ends) {
            const ScanEndBox box = scanEndBox(ScanPageWriter::pagesText(end.report), true, QString());
            window.statusWidget()->setStatus(box.statusText, true);
            BoxShot shot(isMessageBox, folder + QLatin1String(end.name) + suffix);
            userPrompts().askYesNo(&window, box.icon, MainWindow::tr("Prompt"), box.text, YesEffect::Keeps);
            settle(300);
            shoot(&window, folder + QLatin1String(end.name) + QStringLiteral("-status") + suffix);
        }
    }
    {
        BoxShot shot(isMessageBox, folder + QStringLiteral("count-rotated-1-file") + suffix);
        Dialog_MultiRotateImageFile rotate({readOnly}, 1, &window);
        rotate.show();
        settle(2500);
    }
    return 0;
}
