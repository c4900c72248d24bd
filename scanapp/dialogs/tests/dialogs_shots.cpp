// Saves a picture of every dialog of this folder in one language, for looking at them (run by
// scripts/screenshots-scanapp under a window manager):
//   scanapp_dialogs_shots <folder> zh_CN|zh_EN
// With a third argument "questions", pictures of the whole screen (run it on a display with a window
// manager) while the questions before replacing files are open, answered No afterwards.
#include "BusyRequestDialog.h"
#include "Dialog_Admin.h"
#include "Dialog_AquireInto.h"
#include "Dialog_ClrCache.h"
#include "Dialog_Export.h"
#include "Dialog_ExportImageFile.h"
#include "Dialog_Feedback.h"
#include "Dialog_Input.h"
#include "Dialog_InsertIndex.h"
#include "Dialog_LogManager.h"
#include "Dialog_SaveAs.h"
#include "Dialog_SaveMessageBox.h"
#include "Dialog_WriteSettings.h"
#include "Dialog_upgrade.h"
#include "EmbeddedFileDialog.h"
#include "ExportWorker.h"
#include "FakeUserPrompts.h"
#include "SaveFileChoice.h"
#include "ServiceErrorBox.h"
#include "ScreenGrab.h"
#include "UserPrompts.h"
#include "shared/ConfigAccess.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextCodec>
#include <QTimer>
#include <QTranslator>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// Under a window manager (scripts/screenshots-scanapp) with its frame and title bar, offscreen as the
// dialog draws itself.
void shoot(QWidget& dialog, const QString& file) {
    dialog.show();
    QCoreApplication::processEvents();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) settle(600);
    saveScreenshot(&dialog, file);
    dialog.hide();
}

// Once the next modal box is up, the whole screen is saved and the box answered No.
void shootNextQuestion(const QString& file) {
    QTimer::singleShot(1500, [file] {
        QGuiApplication::primaryScreen()->grabWindow(0).save(file);
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->reject();
    });
}

// A request that waits until cancelled, over the parent: the whole screen once the busy box is up.
void shootBusy(QWidget* parent, const QString& text, const QString& file) {
    std::atomic<bool> cancelled{false};
    QTimer::singleShot(1500, [file] {
        QGuiApplication::primaryScreen()->grabWindow(0).save(file);
        if (auto* box = qobject_cast<BusyRequestDialog*>(QApplication::activeModalWidget()))
            box->pbtn_cancel->click();
    });
    runBusyRequest(
        parent, text,
        [&cancelled] {
            while (!cancelled.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return 1;
        },
        [&cancelled] { cancelled = true; });
}

// A message box that show() puts up through the real prompts: the whole screen, then the box is closed.
void shootShownMessage(UserPrompts& fake, const std::function<void()>& show, const QString& file) {
    setUserPrompts(nullptr);
    shootNextQuestion(file);
    show();
    setUserPrompts(&fake);
}

// A recognition that takes its time: the first pages a moment each, the last one until it is stopped.
class SlowRecognition : public DocumentRecognition {
public:
    int addPage(VLImage) override {
        ++pages_;
        return 0;
    }
    int write(const std::string&, const std::function<bool(int, int)>& report) override {
        for (int page = 0; page < pages_; ++page) {
            for (int tick = 0; page + 1 == pages_ || tick < 20; ++tick) {
                if (report(page, pages_)) return kExportStopped;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return 0;
    }

private:
    int pages_ = 0;
};

// The export into one recognised document while its pages are recognised, and the message once it
// was stopped.
int shootStoppedRecognition(const QString& folder, const QString& suffix, const QStringList& pages,
                            const QString& out) {
    setDocumentRecognitionFactory([](std::unique_ptr<DocumentRecognition>* made) {
        *made = std::make_unique<SlowRecognition>();
        return 0;
    });
    ExportJob job;
    job.savePath = out;
    job.saveName = QStringLiteral("report");
    job.suffix = QStringLiteral(".pdf");
    job.saveAsMulti = true;
    job.ocr = true;
    job.files = pages;
    Dialog_ExportImageFile progress(job);
    progress.show();
    auto* bar = progress.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    while (!(bar->maximum() == pages.size() && bar->value() == pages.size() - 1))
        settle(50);
    settle(600);
    saveScreenshot(&progress, folder + QStringLiteral("export-recognising") + suffix);
    shootNextQuestion(folder + QStringLiteral("export-stopped") + suffix);
    progress.findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
    while (progress.isVisible() || QApplication::activeModalWidget())
        settle(50);
    setDocumentRecognitionFactory({});
    return 0;
}

// Runs the event loop long enough for a box opened from a queued call to be saved and answered.
void runBriefly() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Answers the save dialog with a fixed name; the question before a replacement is a real box.
class NamedSavePrompts : public FakeUserPrompts {
public:
    QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override {
        QMessageBox box(icon, title, text, buttons, parent);
        box.setDefaultButton(defaultButton);
        fitMessageBoxToTitle(box);
        return QMessageBox::StandardButton(box.exec());
    }
    bool askYesNo(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                  YesEffect effect) override {
        return ask(parent, icon, title, text, QMessageBox::Yes | QMessageBox::No,
                   yesNoDefaultButton(effect)) == QMessageBox::Yes;
    }
};

// The messages about the user's files: a cache folder that is a link, a character no file name may
// hold, a file that a suffix added to a typed name would replace, and the main window's messages
// about logs and the manual.
void shootFileMessages(const QString& files, const QString& folder, const QString& suffix) {
    QDir().mkpath(files + QStringLiteral("/Photos"));
    QDir().mkpath(files + QStringLiteral("/Scans"));
    QFile::link(files + QStringLiteral("/Photos"), files + QStringLiteral("/Scans/Cache"));
    setCfgString("save", "cachePath", files + QStringLiteral("/Scans/Cache/"));
    {
        Dialog_ClrCache cache;
        cache.show();
        shootNextQuestion(folder + QStringLiteral("message-cache-link") + suffix);
        cache.btn_clr->click();
    }
    {
        Dialog_SaveAs saveAs(false);
        saveAs.setDirectory(files);
        saveAs.show();
        QCoreApplication::processEvents();
        shootNextQuestion(folder + QStringLiteral("message-file-name") + suffix);
        emit fileDialogNameEdit(saveAs.fileDialog())->inputRejected();
        runBriefly();
    }
    {
        QFile planted(files + QStringLiteral("/devlog.txt"));
        planted.open(QIODevice::WriteOnly);
        NamedSavePrompts prompts;
        prompts.saveAnswer = files + QStringLiteral("/devlog");
        shootNextQuestion(folder + QStringLiteral("question-replace-log") + suffix);
        chooseSaveFile(nullptr, QStringLiteral("Log"), QStringLiteral("."),
                       QCoreApplication::translate("DeviceUser", "text(*.txt)"));
    }
    const QString log = files + QStringLiteral("/devlog.txt");
    const struct {
        const char* name;
        const char* text;
    } mainWindowMessages[] = {
        {"message-log-empty", "The device returned an empty log; %1 holds nothing."},
        {"message-log-failed", "The log could not be written to %1."},
    };
    for (const auto& message : mainWindowMessages) {
        shootNextQuestion(folder + QLatin1String(message.name) + suffix);
        userPrompts().inform(nullptr, QMessageBox::Warning, QCoreApplication::translate("MainWindow", "tips"),
                             QCoreApplication::translate("MainWindow", message.text).arg(log));
    }
    shootNextQuestion(folder + QStringLiteral("message-manual") + suffix);
    userPrompts().inform(nullptr, QMessageBox::Warning, QCoreApplication::translate("MainWindow", "Error"),
                         QCoreApplication::translate(
                             "MainWindow", "No program could open the manual %1. Open it with a PDF viewer.")
                             .arg(QStringLiteral("/opt/vorla/VorlaScan_App_Help_manual.pdf")));
    // The questions whose Yes deletes, clears or resets: No is their default button.
    const struct {
        const char* name;
        const char* context;
        const char* title;
        const char* text;
    } destructive[] = {
        {"question-delete-file", "PageCommands", "tips", "Are you sure to delete selected file?"},
        {"question-close-scans", "PageCommands", "Question",
         "Scanned pages not saved: %1.\nOnce closed, they are deleted when the program ends. Close them?"},
        {"question-roller-reset", "MainWindow", "confirm operation",
         "are you sure to clear the roller count?"},
        {"question-upgrade-unsaved", "MainWindow", "Question",
         "There are pictures that have not been saved.\nAre you sure to close?"},
        {"question-clear-cache", "Dialog_ClrCache", "Question",
         "Main window contains temporary files, clear cache would remove all of them.\n Continue to clear?"},
        {"question-clear-logs", "Dialog_LogManager", "Question",
         "All log files will be cleared.\nContinue to clear?"},
    };
    for (const auto& question : destructive) {
        shootNextQuestion(folder + QLatin1String(question.name) + suffix);
        QString text = QCoreApplication::translate(question.context, question.text);
        if (text.contains(QLatin1String("%1"))) text = text.arg(3);
        userPrompts().askYesNo(nullptr, QMessageBox::Question,
                               QCoreApplication::translate(question.context, question.title), text,
                               YesEffect::Destroys);
    }
}

// The questions asked before files of the user's are replaced: save-as and export.
int shootQuestions(const QString& folder, const QString& suffix) {
    QTemporaryDir files;
    const QString in = files.path() + QStringLiteral("/in/");
    const QString out = files.path() + QStringLiteral("/Scans/");
    QDir().mkpath(in);
    QDir().mkpath(out);
    QStringList pages;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        QImage page(40, 30, QImage::Format_RGB32);
        page.fill(Qt::white);
        page.save(in + QLatin1String(name));
        pages << in + QLatin1String(name);
    }
    for (const char* name : {"scan001.jpg", "scan002.jpg"}) {
        QFile planted(out + QLatin1String(name));
        planted.open(QIODevice::WriteOnly);
        planted.write("the user's scan");
    }
    Dialog_SaveAs saveAs(true);
    saveAs.setDirectory(out);
    saveAs.show();
    QCoreApplication::processEvents();
    fileDialogNameEdit(saveAs.fileDialog())->setText(QStringLiteral("scan001"));
    shootNextQuestion(folder + QStringLiteral("question-save-as") + suffix);
    fileDialogAcceptButton(saveAs.fileDialog())->click();
    saveAs.hide();
    ExportJob job;
    job.savePath = out;
    job.saveName = QStringLiteral("scan");
    job.suffix = QStringLiteral(".jpg");
    job.files = pages;
    shootNextQuestion(folder + QStringLiteral("question-export") + suffix);
    Dialog_ExportImageFile::askReplacing(nullptr, &job);
    shootFileMessages(files.path(), folder, suffix);
    return shootStoppedRecognition(folder, suffix, pages, out);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    if (argc < 3) return 2;
    const bool questions = argc > 3 && QByteArray(argv[3]) == "questions";
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const QString language = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    QTranslator own;
    QTranslator qt;
    if (own.load(QStringLiteral(":/translation/Scanner_%1.qm").arg(language))) app.installTranslator(&own);
    if (language == QLatin1String("zh_CN") && qt.load(QStringLiteral(":/translation/qt_zh_CN.qm")))
        app.installTranslator(&qt);
    const QString suffix = QLatin1Char('-') + language + QStringLiteral(".png");
    if (questions) return shootQuestions(folder, suffix);
    FakeUserPrompts prompts; // the export progress reports its end without a modal box

    Dialog_AquireInto aquireInto;
    shoot(aquireInto, folder + QStringLiteral("aquire-into") + suffix);
    Dialog_Input input;
    input.setText(QStringLiteral("office"));
    shoot(input, folder + QStringLiteral("input") + suffix);
    Dialog_Input newScheme;
    newScheme.setForNewScheme();
    newScheme.setText(QStringLiteral("office"));
    shoot(newScheme, folder + QStringLiteral("input-new-scheme") + suffix);
    Dialog_InsertIndex insertIndex;
    shoot(insertIndex, folder + QStringLiteral("insert-index") + suffix);
    Dialog_SaveMessageBox saveMessage;
    shoot(saveMessage, folder + QStringLiteral("save-message") + suffix);
    for (int format : {0, 6}) {
        Dialog_WriteSettings settings(format);
        shoot(settings, folder + QStringLiteral("write-settings-%1").arg(format) + suffix);
    }
    Dialog_SaveAs saveAs(true);
    saveAs.setDirectory(QDir::tempPath());
    shoot(saveAs, folder + QStringLiteral("save-as") + suffix);
    Dialog_Export exportDialog(10, {2, 4});
    exportDialog.embeddedFileDialog()->setDirectory(QDir::tempPath());
    shoot(exportDialog, folder + QStringLiteral("export") + suffix);
    // Opened on PDF, which offers the compression option as when it is chosen.
    setCfgInt("saveAs", "suffix", 7);
    setCfgInt("export", "suffix", 7);
    Dialog_SaveAs saveAsPdf(true);
    saveAsPdf.setDirectory(QDir::tempPath());
    shoot(saveAsPdf, folder + QStringLiteral("save-as-pdf") + suffix);
    Dialog_Export exportPdf(10, {2, 4});
    exportPdf.embeddedFileDialog()->setDirectory(QDir::tempPath());
    shoot(exportPdf, folder + QStringLiteral("export-pdf") + suffix);
    ExportJob job;
    job.savePath = QDir::tempPath() + QLatin1Char('/');
    job.saveName = QStringLiteral("shot");
    job.suffix = QStringLiteral(".jpg");
    job.files = QStringList{QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")};
    Dialog_ExportImageFile progress(job);
    shoot(progress, folder + QStringLiteral("export-progress") + suffix);

    Dialog_Admin admin(QStringLiteral("kelpimora"));
    shoot(admin, folder + QStringLiteral("admin") + suffix);
    Dialog_PasswordChange change(QStringLiteral("kelpimora"));
    shoot(change, folder + QStringLiteral("password-change") + suffix);
    Dialog_ClrCache cache;
    shoot(cache, folder + QStringLiteral("clear-cache") + suffix);
    Dialog_LogManager logs;
    shoot(logs, folder + QStringLiteral("log-manager") + suffix);
    Dialog_Feedback feedback(nullptr);
    shoot(feedback, folder + QStringLiteral("feedback") + suffix);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // A request to a server as the user meets it: the busy box, then the message when the
        // server cannot be reached, with the typed text still there.
        feedback.textEdit->setPlainText(QStringLiteral("The second page comes out crooked."));
        feedback.lineEdit->setText(QStringLiteral("mail@example.org"));
        feedback.show();
        settle(600);
        shootBusy(&feedback, QCoreApplication::translate("Dialog_Feedback", "Sending your feedback..."),
                  folder + QStringLiteral("feedback-busy") + suffix);
        shootShownMessage(
            prompts, [&feedback] { showServerUnreachable(&feedback); },
            folder + QStringLiteral("feedback-unreachable") + suffix);
        feedback.hide();
        shootBusy(nullptr, QCoreApplication::translate("MainWindow", "Checking for updates..."),
                  folder + QStringLiteral("update-busy") + suffix);
        shootShownMessage(
            prompts, [] { showServerUnreachable(nullptr); },
            folder + QStringLiteral("update-unreachable") + suffix);
    }
    char version[] = "2.1.0";
    char description[] = "Faster scanning";
    VersionEntry entry{version, description, nullptr, nullptr, 0, nullptr};
    Dialog_upgrade latest(nullptr, &entry);
    shoot(latest, folder + QStringLiteral("upgrade-latest") + suffix);
    Dialog_upgrade newer(nullptr, &entry);
    newer.label_detectResult->setText(Dialog_upgrade::detectText(
        -1, QStringLiteral("2.0.0"), QStringLiteral("2.1.0"), QString::fromUtf8(description)));
    newer.pbtn_upgrade->show();
    shoot(newer, folder + QStringLiteral("upgrade-newer") + suffix);
    Dialog_updateProgress download([](const char*, const char*, VLHttpDownloadFunc, void*) { return 1; },
                                   QString(), QString());
    download.on_updateProgress(42);
    shoot(download, folder + QStringLiteral("download") + suffix);
    return 0;
}
