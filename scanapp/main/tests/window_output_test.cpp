// Save as and export from the main window offscreen: the dialogs answered through Qt's embedded file
// dialog as a user answers them, the files read back with the image file library.
#include "dialogs/tests/DialogTestSupport.h"
#include "dialogs/tests/ExportTestSupport.h"
#include "MainWindow.h"
#include "Widget_StatusBar.h"
#include "ui_MainWindow.h"

#include "core/DocumentRecognition.h"
#include "core/PageSaver.h"

#include "dialogs/Dialog_Export.h"
#include "dialogs/Dialog_ExportImageFile.h"
#include "dialogs/Dialog_SaveAs.h"
#include "dialogs/EmbeddedFileDialog.h"
#include <BusyRequestDialog.h>
#include <FakeUserPrompts.h>
#include "views/VLImgThumb.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace {

// Types a name into the file dialog's name edit (ours in the export dialog) and presses its accept
// button, as a user does; Cancel when the name is empty.
void answerFileDialog(QFileDialog* fileDialog, QLineEdit* nameEdit, const QString& name) {
    if (name.isEmpty()) {
        fileDialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Cancel)
            ->click();
        return;
    }
    QTest::keyClicks(nameEdit, name);
    fileDialogAcceptButton(fileDialog)->click();
}

class WindowOutput : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        ASSERT_TRUE(pages.isValid());
        ASSERT_TRUE(out.isValid());
        window = std::make_unique<MainWindow>("english");
        window->show();
    }
    void TearDown() override {
        window.reset();
        ConfigTest::TearDown();
    }

    // Lists the files (the last one is shown) and selects the given items with Ctrl+clicks.
    void open(const QStringList& files, const std::vector<int>& selected) {
        prompts.openAnswers = files;
        window->form()->act_open->trigger();
        ASSERT_EQ(itemCount(), files.size());
        VLImgThumb* list = window->pageList();
        list->setCurrItem(selected.empty() ? 0 : selected.front());
        for (size_t i = 1; i < selected.size(); ++i) {
            const QPoint origin(thumb_layout::roundAway(list->contentRect().left),
                                thumb_layout::roundAway(list->contentRect().top));
            QTest::mouseClick(list, Qt::LeftButton, Qt::ControlModifier,
                              list->itemPos(selected[i]) + origin + QPoint(20, 20));
        }
        std::vector<int> now;
        for (int i = 0; i < itemCount(); ++i) {
            bool on = false;
            on = list->pages().isSelected(i);
            if (on) now.push_back(i);
        }
        ASSERT_EQ(now, selected);
    }
    int itemCount() const {
        int count = 0;
        count = window->pageList()->pages().count();
        return count;
    }
    QString page(const char* name, std::vector<PageSize> sizes) {
        return writeFile(pages.path() + QLatin1Char('/') + QLatin1String(name), sizes);
    }
    QStringList written() const {
        return QDir(out.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    FakeUserPrompts prompts;
    QTemporaryDir pages;
    QTemporaryDir out;
    std::unique_ptr<MainWindow> window;
};

// Runs the save-as dialog the window opens: the filter, then the name (empty: Cancel).
std::function<int(QDialog*)> saveAsAnswer(const QString& folder, int filter, const QString& name,
                                          const std::function<void(Dialog_SaveAs*)>& before = {}) {
    return [=](QDialog* dialog) {
        auto* saveAs = qobject_cast<Dialog_SaveAs*>(dialog);
        if (!saveAs) return int(QDialog::Rejected);
        saveAs->setDirectory(folder);
        saveAs->show();
        if (before) before(saveAs);
        chooseFilter(saveAs->fileDialog(), filter);
        answerFileDialog(saveAs->fileDialog(), fileDialogNameEdit(saveAs->fileDialog()), name);
        return saveAs->result();
    };
}

TEST_F(WindowOutput, SaveAsWritesTheShownPageOfAMultiPageFileAndLeavesTheListAlone) {
    const QString file = page("two.tif", {{40, 50}, {70, 30}});
    open({file}, {0});
    window->form()->act_lastPage->trigger();
    ASSERT_EQ(window->currentPage(), 1);
    ASSERT_TRUE(window->form()->act_saveAs->isEnabled());

    window->runDialog = saveAsAnswer(out.path(), 2, QStringLiteral("copy"));
    window->form()->act_saveAs->trigger();
    EXPECT_EQ(written(), QStringList{"copy.png"});
    EXPECT_EQ(pagesOf(out.path() + "/copy.png"), (Sizes{{70, 30}})) << "the shown page";
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "save succeed");
    EXPECT_EQ(itemCount(), 1);
    EXPECT_EQ(window->currentFilePath(), file);
    EXPECT_EQ(window->currentPage(), 1);
    EXPECT_FALSE(window->isPageModified());
}

TEST_F(WindowOutput, SaveAsWithARecognitionFilterWritesTheRecognisedDocument) {
    qputenv("VLIMGPROC_OCR_LANGUAGES", "eng");
    open({page("shown.png", {{300, 200}})}, {0});
    const struct {
        int filter;
        const char* file;
        QByteArray start;
    } cases[] = {{10, "copy.pdf", "%PDF-"}, {12, "copy.rtf", "{\\rtf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        prompts.shown.clear();
        window->runDialog = saveAsAnswer(out.path(), c.filter, QStringLiteral("copy"));
        window->form()->act_saveAs->trigger();
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, "save succeed");
        QFile written(out.path() + "/" + c.file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.read(c.start.size()), c.start);
    }
}

// A recognition that goes on, word after word, until it is asked to stop; it notes where it ran and
// whether it was asked.
struct EndlessRecognitionRun {
    std::atomic<bool> running{false};
    std::atomic<bool> stopped{false};
    std::thread::id thread;
};

class EndlessRecognition : public DocumentRecognition {
public:
    explicit EndlessRecognition(EndlessRecognitionRun* run) : run_(run) {}
    int addPage(VLImage) override { return 0; }
    int write(const std::string& path, const std::function<bool(int, int)>& report) override {
        run_->thread = std::this_thread::get_id();
        run_->running = true;
        // Ends by itself only after a long while, writing the document then, so that a window that
        // never lets the user cancel is seen in what it wrote.
        for (int word = 0; word < 4000; ++word) {
            if (report(0, 1)) {
                run_->stopped = true;
                run_->running = false;
                return kRecognitionStopped;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        QFile document(QString::fromStdString(path));
        if (document.open(QIODevice::WriteOnly)) document.write("recognised");
        run_->running = false;
        return 0;
    }

private:
    EndlessRecognitionRun* run_;
};

// What a folder holds: each entry's bytes, a link as "-> its target".
std::map<QString, QByteArray> folderBytes(const QString& folder) {
    std::map<QString, QByteArray> entries;
    for (const QFileInfo& info :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.isSymLink()) {
            entries[info.fileName()] = "-> " + info.symLinkTarget().toUtf8();
            continue;
        }
        QFile file(info.filePath());
        entries[info.fileName()] =
            file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return entries;
}

// The recognition of Save As runs on a worker behind a busy box: the window's timers keep firing
// meanwhile, and the box's Cancel stops it, writing nothing over the file the user agreed to replace.
TEST_F(WindowOutput, SaveAsWithRecognitionRunsBehindABusyBoxWhoseCancelWritesNothing) {
    open({page("shown.png", {{60, 40}})}, {0});
    const auto plant = [this](const char* name, const QByteArray& bytes) {
        QFile file(out.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    plant("copy.pdf", "the user's copy");
    plant("copy_1.pdf", "its neighbour");
    plant("copy (2).pdf", "another neighbour");
    ASSERT_TRUE(QFile::link("copy.pdf", out.path() + "/link.pdf"));
    const std::map<QString, QByteArray> before = folderBytes(out.path());

    EndlessRecognitionRun run;
    const DocumentRecognitionFactory previous =
        setDocumentRecognitionFactory([&run](std::unique_ptr<DocumentRecognition>* made) {
            *made = std::make_unique<EndlessRecognition>(&run);
            return 0;
        });
    prompts.buttonAnswers = {QMessageBox::Yes}; // yes to replacing copy.pdf
    window->runDialog = saveAsAnswer(out.path(), 10, QStringLiteral("copy"));
    // The GUI thread's timer counts while the recognition runs; after a few ticks, Cancel.
    int ticksWhileRecognising = 0;
    bool cancelled = false;
    QString boxText;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!run.running || cancelled) return;
        if (++ticksWhileRecognising < 5) return;
        auto* busy = window->findChild<BusyRequestDialog*>();
        if (!busy || !busy->isVisible()) return;
        boxText = busy->label->text();
        cancelled = true;
        busy->pbtn_cancel->click();
    });
    ticker.start();
    window->form()->act_saveAs->trigger();
    ticker.stop();
    setDocumentRecognitionFactory(previous);

    EXPECT_TRUE(cancelled) << "the busy box was never there to cancel";
    EXPECT_GE(ticksWhileRecognising, 5);
    EXPECT_NE(run.thread, std::this_thread::get_id()) << "recognised on the GUI thread";
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(boxText, "Recognising the text of the page for copy.pdf...");
    EXPECT_TRUE(prompts.shown.empty()) << prompts.shownTexts().join("|").toStdString();
    EXPECT_EQ(window->statusWidget()->statusText(), "The text recognition was stopped; nothing was written");
    EXPECT_FALSE(window->statusWidget()->statusIsError());
    EXPECT_EQ(folderBytes(out.path()), before);
    EXPECT_EQ(itemCount(), 1);
}

// What a command told (an error or, as here, a stop) is a report of that command: it gives way when
// another file is shown, to the status it covered; the status itself stays through page changes.
TEST_F(WindowOutput, AStoppedSaveIsToldUntilAnotherPageIsShown) {
    const QString first = page("first.png", {{60, 40}});
    const QString second = page("second.png", {{50, 40}});
    open({first, second}, {0});
    window->form()->act_toolBar->trigger(); // a status of the window, not a report
    const QString lasting = window->statusWidget()->statusText();
    ASSERT_FALSE(lasting.isEmpty());
    window->pageList()->setCurrItem(1);
    EXPECT_EQ(window->statusWidget()->statusText(), lasting) << "a status stays through a page change";

    EndlessRecognitionRun run;
    const DocumentRecognitionFactory previous =
        setDocumentRecognitionFactory([&run](std::unique_ptr<DocumentRecognition>* made) {
            *made = std::make_unique<EndlessRecognition>(&run);
            return 0;
        });
    window->runDialog = saveAsAnswer(out.path(), 10, QStringLiteral("copy"));
    QTimer canceller;
    canceller.setInterval(10);
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        auto* busy = window->findChild<BusyRequestDialog*>();
        if (run.running && busy && busy->isVisible()) busy->pbtn_cancel->click();
    });
    canceller.start();
    window->form()->act_saveAs->trigger();
    canceller.stop();
    setDocumentRecognitionFactory(previous);
    ASSERT_EQ(window->statusWidget()->statusText(), "The text recognition was stopped; nothing was written");
    EXPECT_TRUE(window->statusWidget()->statusIsTransient());

    window->pageList()->setCurrItem(1); // the same page again: nothing changes
    EXPECT_EQ(window->statusWidget()->statusText(), "The text recognition was stopped; nothing was written");
    window->pageList()->setCurrItem(0);
    EXPECT_EQ(window->statusWidget()->statusText(), lasting);
    EXPECT_FALSE(window->statusWidget()->statusIsTransient());
    EXPECT_EQ(folderBytes(out.path()), (std::map<QString, QByteArray>{}));
}

TEST_F(WindowOutput, SaveAsOntoAListedFileIsRefusedAndLeavesItAsItWas) {
    const QString listed = page("listed.png", {{40, 50}});
    open({listed, page("shown.png", {{70, 30}})}, {1});
    window->runDialog = saveAsAnswer(pages.path(), 2, QStringLiteral("listed"), [](Dialog_SaveAs* dialog) {
        // Qt's own overwrite question would need a person; the window's refusal is what is tested.
        dialog->fileDialog()->setOption(QFileDialog::DontConfirmOverwrite);
    });
    prompts.buttonAnswers = {QMessageBox::Yes}; // even after a yes to replacing it
    window->form()->act_saveAs->trigger();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "find savePath in thumbnail");
    EXPECT_EQ(pagesOf(listed), (Sizes{{40, 50}}));
}

TEST_F(WindowOutput, SaveAsThatCannotWriteSaysWhyInABoxAndInTheStatusBar) {
    open({page("shown.png", {{40, 50}})}, {0});
    // A file stands where the dated sub-folder would go, so the page cannot be written.
    QFile blocker(out.path() + "/24-03-05 14.07.09");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    window->runDialog = saveAsAnswer(out.path(), 0, QStringLiteral("copy"), [](Dialog_SaveAs* dialog) {
        dialog->now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); };
        dialog->findChild<QCheckBox*>(QStringLiteral("cbox_subFolder"))->setChecked(true);
    });
    window->form()->act_saveAs->trigger();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(prompts.shown[0].text.startsWith("save image doc failed: "))
        << prompts.shown[0].text.toStdString();
    EXPECT_EQ(window->statusWidget()->statusText(), prompts.shown[0].text);
    EXPECT_TRUE(window->statusWidget()->statusIsError());
    EXPECT_EQ(written(), QStringList{"24-03-05 14.07.09"});
}

// Runs the export dialog the window opens (filter, multi-page box, page range, name; an empty name
// cancels), then the export itself.
struct ExportAnswer {
    int filter;
    bool multiPage;
    const char* range; // object name of the range's radio button
    QString name;
};

std::function<int(QDialog*)> exportAnswer(const QString& folder, const ExportAnswer& answer,
                                          bool* exportRan = nullptr) {
    return [=](QDialog* dialog) {
        if (auto* progress = qobject_cast<Dialog_ExportImageFile*>(dialog)) {
            if (exportRan) *exportRan = true;
            return progress->exec();
        }
        auto* options = qobject_cast<Dialog_Export*>(dialog);
        if (!options) return int(QDialog::Rejected);
        options->embeddedFileDialog()->setDirectory(folder);
        options->show();
        chooseFilter(options->embeddedFileDialog(), answer.filter);
        options->findChild<QCheckBox*>(QStringLiteral("check_saveAsMulti"))->setChecked(answer.multiPage);
        options->findChild<QRadioButton*>(QString::fromLatin1(answer.range))->setChecked(true);
        answerFileDialog(options->embeddedFileDialog(), options->fileNameEdit(), answer.name);
        return options->result();
    };
}

TEST_F(WindowOutput, ExportWritesThePagesTheDialogChose) {
    struct Case {
        const char* what;
        ExportAnswer answer;
        std::vector<std::pair<QString, Sizes>> expected;
    } cases[] = {
        {"chosen files into one TIFF",
         {6, true, "radio_chosenPages", "joined"},
         {{"joined.tif", {{40, 50}, {60, 20}, {30, 30}}}}},
        {"all files one JPEG per page",
         {0, false, "radio_allPages", "scan"},
         {{"scan001.jpg", {{40, 50}}},
          {"scan002.jpg", {{70, 30}}},
          {"scan003.jpg", {{60, 20}}},
          {"scan004.jpg", {{30, 30}}}}},
    };
    const QStringList files = {page("a.png", {{40, 50}}), page("b.png", {{70, 30}}),
                               page("c.tif", {{60, 20}, {30, 30}})};
    open(files, {0, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir target;
        prompts.shown.clear();
        bool exportRan = false;
        window->runDialog = exportAnswer(target.path(), c.answer, &exportRan);
        window->form()->act_Export->trigger();
        EXPECT_TRUE(exportRan);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, "export succeed");
        QStringList names;
        for (const auto& [name, sizes] : c.expected) {
            names << name;
            EXPECT_EQ(pagesOf(target.path() + "/" + name), sizes) << name.toStdString();
        }
        EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), names);
    }
    EXPECT_EQ(itemCount(), 3) << "exporting leaves the list alone";
}

TEST_F(WindowOutput, ExportAsksOnceBeforeReplacingAndNoWritesNothing) {
    prompts.pressEnter = true; // an unscripted question is answered as Enter answers it: No
    const QStringList files = {page("a.png", {{40, 50}}), page("b.png", {{70, 30}}),
                               page("c.png", {{60, 20}})};
    open(files, {0, 1, 2});
    const QByteArray first("the user's scan001"), second("the user's scan002");
    const auto plant = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    plant(out.path() + "/scan001.jpg", first);
    plant(out.path() + "/scan002.jpg", second);
    bool exportRan = false;
    window->runDialog = exportAnswer(out.path(), {0, false, "radio_chosenPages", "scan"}, &exportRan);
    window->form()->act_Export->trigger();
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_TRUE(prompts.questions[0].text.startsWith("2 of the files this export writes already exist"))
        << prompts.questions[0].text.toStdString();
    EXPECT_FALSE(exportRan);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(bytesOf(out.path() + "/scan001.jpg"), first);
    EXPECT_EQ(bytesOf(out.path() + "/scan002.jpg"), second);
    EXPECT_EQ(written(), (QStringList{"scan001.jpg", "scan002.jpg"}));

    prompts.buttonAnswers = {QMessageBox::Yes};
    window->form()->act_Export->trigger();
    EXPECT_TRUE(exportRan);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "export succeed");
    EXPECT_EQ(pagesOf(out.path() + "/scan001.jpg"), (Sizes{{40, 50}}));
    EXPECT_EQ(pagesOf(out.path() + "/scan003.jpg"), (Sizes{{60, 20}}));
}

TEST_F(WindowOutput, SaveAsAsksAboutTheNameWithItsSuffixAndNoKeepsTheFile) {
    prompts.pressEnter = true; // an unscripted question is answered as Enter answers it: No
    open({page("a.png", {{40, 50}})}, {0});
    QFile planted(out.path() + "/scan001.jpg");
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("the user's scan001");
    planted.close();
    window->runDialog = saveAsAnswer(out.path(), 0, QStringLiteral("scan001"));
    window->form()->act_saveAs->trigger();
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_TRUE(prompts.questions[0].text.contains("scan001.jpg"));
    EXPECT_TRUE(prompts.shown.empty()) << "nothing saved, nothing said";
    ASSERT_TRUE(planted.open(QIODevice::ReadOnly));
    EXPECT_EQ(planted.readAll(), QByteArray("the user's scan001"));
    planted.close();
    prompts.buttonAnswers = {QMessageBox::Yes};
    window->form()->act_saveAs->trigger();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "save succeed");
    EXPECT_EQ(pagesOf(out.path() + "/scan001.jpg"), (Sizes{{40, 50}}));
    EXPECT_EQ(written(), QStringList{"scan001.jpg"});
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A document is never written over with a picture of its page: Save opens the save dialog (the page
// then goes to the new file, to which the list item moves), and auto-save leaves the page unsaved and
// says so in the status bar. A text PDF (the help manual) and an OFD, byte for byte.
TEST_F(WindowOutput, AnEditedDocumentPageIsSavedOnlyUnderANewName) {
    const QString pdf = pages.path() + "/manual.pdf";
    ASSERT_TRUE(QFile::copy(QStringLiteral(VL_PROGRAM_DIR "/VorlaScan_App_Help_manual.pdf"), pdf));
    const QString ofd = page("page.ofd", {{40, 50}});
    for (const QString& document : {pdf, ofd}) {
        SCOPED_TRACE(document.toStdString());
        const QByteArray before = bytesOf(document);
        ASSERT_FALSE(before.isEmpty());
        window->form()->act_closeAll->trigger();
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        if (window->form()->act_autoSave->isChecked()) window->form()->act_autoSave->trigger();
        open({document}, {0});
        std::vector<QString> dialogs;
        auto recordAnd = [&](std::function<int(QDialog*)> answer) {
            return [&dialogs, answer](QDialog* dialog) {
                dialogs.push_back(QString::fromLatin1(dialog->metaObject()->className()));
                return answer(dialog);
            };
        };

        // Auto-save: not saved, said in the status bar, no dialog, no box.
        window->runDialog = recordAnd([](QDialog*) { return int(QDialog::Rejected); });
        window->form()->act_autoSave->trigger();
        window->form()->act_90Right->trigger();
        window->form()->act_90Right->trigger();
        EXPECT_TRUE(dialogs.empty());
        EXPECT_TRUE(prompts.shown.empty());
        EXPECT_TRUE(window->isPageModified());
        EXPECT_EQ(window->statusWidget()->statusText(),
                  document +
                      " is a document: the edited page is not saved automatically; save it with Save As");
        EXPECT_EQ(bytesOf(document), before);

        // Save: the save dialog; cancelled, nothing changes.
        window->form()->act_save->trigger();
        EXPECT_EQ(dialogs, std::vector<QString>{"Dialog_SaveAs"});
        EXPECT_TRUE(window->isPageModified());
        EXPECT_EQ(bytesOf(document), before);

        // Save under a new name: the page goes there, the document stays.
        window->runDialog = recordAnd(saveAsAnswer(out.path(), 0, QStringLiteral("page")));
        window->form()->act_save->trigger();
        EXPECT_EQ(written(), QStringList{"page.jpg"});
        EXPECT_EQ(pagesOf(out.path() + "/page.jpg").size(), 1u);
        EXPECT_FALSE(window->isPageModified());
        QString listed;
        listed = window->pageList()->pages().fileName(0);
        EXPECT_EQ(QFileInfo(listed).fileName(), "page.jpg");
        EXPECT_EQ(bytesOf(document), before);
        prompts.shown.clear();
    }
}

// Save and auto-save leave a file without write permission as it was, say which file and why, and
// keep the edit for a save under another name. The folder is writable, so only the file's own mode
// stops a replacement (which holds for root too).
TEST_F(WindowOutput, AFileWithoutWritePermissionIsNotReplacedAndTheEditStays) {
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "auto-save" : "save");
        prompts.buttonAnswers = {QMessageBox::No}; // the last round's edit is dropped
        window->form()->act_closeAll->trigger();
        prompts.shown.clear();
        const QString file = page(automatic ? "auto.png" : "saved.png", {{40, 50}});
        QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        const QByteArray before = bytesOf(file);
        open({file}, {0});
        if (automatic != window->form()->act_autoSave->isChecked()) window->form()->act_autoSave->trigger();
        window->form()->act_90Right->trigger();
        if (!automatic) window->form()->act_save->trigger();
        const QString expected = "save image doc failed: no write permission for " + file;
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].icon, QMessageBox::Critical);
        EXPECT_EQ(prompts.shown[0].text, expected);
        EXPECT_EQ(window->statusWidget()->statusText(), expected);
        EXPECT_TRUE(window->isPageModified());
        EXPECT_EQ(bytesOf(file), before);
        EXPECT_EQ(QFile::permissions(file) & 0x7077, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        EXPECT_EQ(QDir(pages.path()).entryList(QDir::Files).filter(automatic ? "auto" : "saved").size(), 1);
    }
}

TEST_F(WindowOutput, CancelledDialogsWriteNothing) {
    open({page("a.png", {{40, 50}})}, {0});
    struct Case {
        const char* what;
        QAction* action;
        std::function<int(QDialog*)> answer;
    } cases[] = {
        {"save as", window->form()->act_saveAs, saveAsAnswer(out.path(), 2, QString())},
        {"export", window->form()->act_Export,
         exportAnswer(out.path(), {0, false, "radio_allPages", QString()})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool asked = false;
        window->runDialog = [&](QDialog* dialog) {
            asked = true;
            return c.answer(dialog);
        };
        c.action->trigger();
        EXPECT_TRUE(asked);
        EXPECT_TRUE(prompts.shown.empty());
        EXPECT_TRUE(written().isEmpty());
    }
}

TEST_F(WindowOutput, ExportWithNothingSelectedAsksForASelectionFirst) {
    open({page("a.png", {{40, 50}}), page("b.png", {{40, 50}})}, {0});
    // Ctrl+click takes the one selected item out of the selection.
    VLImgThumb* list = window->pageList();
    const QPoint origin(thumb_layout::roundAway(list->contentRect().left),
                        thumb_layout::roundAway(list->contentRect().top));
    QTest::mouseClick(list, Qt::LeftButton, Qt::ControlModifier, list->itemPos(0) + origin + QPoint(20, 20));
    bool asked = false;
    window->runDialog = [&](QDialog*) {
        asked = true;
        return int(QDialog::Rejected);
    };
    window->form()->act_Export->trigger();
    EXPECT_FALSE(asked);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Please select at least one picture before export");
}

// The window plans an own-file save without building the save dialog: the parameters are those the
// dialog's getters give for the same stored settings.
class SavePlanParams : public ConfigTest {};

TEST_F(SavePlanParams, AreThoseTheSaveDialogGives) {
    const char* stored[] = {
        "",
        "[saveParam]\r\njpegQuality=95\r\ntiffCompBW=2\r\ntiffCompClr=2\r\ntiffQuality=60\r\n",
        "[saveParam]\r\ntiffCompClr=0\r\n",
        "[saveParam]\njpegQuality=abc\ntiffQuality=7\n",
    };
    for (const char* bytes : stored) {
        SCOPED_TRACE(bytes);
        writeConfigBytes(bytes);
        Dialog_SaveAs dialog(false);
        const std::vector<int> fromDialog{dialog.getJpegQuality(), dialog.getTiffCompBW(),
                                          dialog.getTiffCompClr(), dialog.getTiffQuality()};
        ShownPageFacts page;
        page.file = QStringLiteral("/cache/p1.jpg");
        page.index = 0;
        page.pageCount = 1;
        page.imageShown = true;
        page.cachePage = true;
        PageSaver saver;
        const SaveParams planned = saver.plan(page, {true, true, false}).params;
        EXPECT_EQ((std::vector<int>{planned.jpegQuality, planned.tiffCompBW, planned.tiffCompClr,
                                    planned.tiffQuality}),
                  fromDialog);
    }
}

} // namespace
