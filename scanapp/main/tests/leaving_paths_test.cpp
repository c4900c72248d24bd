// Every way the window can leave an edited page, each answered Yes, No, Cancel and Escape (through
// the fake prompts and the switch's box): afterwards the viewer draws the file as it is on disk, or
// the edit is still marked; a Save after it writes what the viewer draws; what the user refused is
// never written, and the user's other files stay byte for byte. Also: the status line follows the
// shown page after a lost file.
#include "MainWindow.h"
#include "Widget_StatusBar.h"
#include "ui_MainWindow.h"

#include "core/PageFile.h"
#include "dialogs/Dialog_InsertIndex.h"
#include "dialogs/Dialog_SaveMessageBox.h"
#include "shared/CachePath.h"
#include "views/VLImgThumb.h"
#include "views/VLImgView.h"
#include "views/editing/Dialog_MultiRotate.h"
#include "views/editing/Dialog_MultiRotateImageFile.h"
#include <FakeUserPrompts.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// How the first question on the way is answered.
enum class Answer { Yes, No, Cancel, Escape };
const char* nameOf(Answer answer) {
    switch (answer) {
    case Answer::Yes:
        return "Yes";
    case Answer::No:
        return "No";
    case Answer::Cancel:
        return "Cancel";
    case Answer::Escape:
        return "Escape";
    }
    return "";
}

// Which question a path asks first about the edited page.
enum class Asks {
    SaveQuestion, // "modified, save it?" (Yes, No, Cancel; Escape answers Cancel)
    SwitchBox,    // the page switch's box (Yes, Yes to all, No; Cancel and Escape reject it)
    Closing,      // the window's closing question about unsaved pages (Yes closes)
    Nothing,      // the page is not left: no question
};

// Same size, type and pixels, row by row; two nulls are the same.
bool samePixels(VLImage a, VLImage b) {
    if (!a || !b) return !a && !b;
    VLImageInfo ia{}, ib{};
    if (VLBase_GetImageInfo(a, &ia) != 0 || VLBase_GetImageInfo(b, &ib) != 0) return false;
    if (ia.width != ib.width || ia.height != ib.height || ia.type != ib.type) return false;
    uint8_t* pa = nullptr;
    uint8_t* pb = nullptr;
    VLBase_GetImageData(a, &pa);
    VLBase_GetImageData(b, &pb);
    const size_t bytesPerPixel = ia.type == VLBASE_IMGTYPE_GRAY ? 1 : ia.type == VLBASE_IMGTYPE_RGBA ? 4 : 3;
    const size_t row = ia.type == VLBASE_IMGTYPE_BINARY ? (ia.width + 7) / 8 : ia.width * bytesPerPixel;
    for (uint32_t y = 0; y < ia.height; ++y)
        if (std::memcmp(pa + size_t(y) * ia.widthStep, pb + size_t(y) * ib.widthStep, row) != 0) return false;
    return true;
}

vl::ImagePtr cloneOf(VLImage image) {
    VLImage copy = nullptr;
    if (!image || VLBase_CloneImage(image, 0, 0, &copy) != 0) return nullptr;
    return vl::ImagePtr(copy);
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct LeavingPaths : ::testing::Test {
    FakeUserPrompts prompts;
    std::unique_ptr<MainWindow> window;
    QString folder = QDir::tempPath() + "/leaving/";
    QString a, b, cachePage, opened;
    // What the user's files held when planted: bytes, or "-> target" for the link.
    std::map<QString, QByteArray> planted;
    Answer answer = Answer::Yes;
    int switchBoxes = 0;

    // A 60 x 80 page in the colour, with a 10 x 10 red mark at its top left, so that every turn shows.
    static void writePage(const QString& path, QColor colour) {
        QImage image(60, 80, QImage::Format_RGB888);
        image.fill(colour);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                image.setPixel(x, y, qRgb(255, 0, 0));
        ASSERT_TRUE(image.save(path));
    }

    // The user's files: the pages listed, a numbered neighbour, a read-only file, a link to the
    // edited file, the file Open and Insert add; and an unsaved scan in the cache folder.
    void plant() {
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        a = folder + "a.png";
        b = folder + "b.png";
        opened = folder + "opened.png";
        writePage(a, Qt::gray);
        writePage(b, Qt::darkGreen);
        writePage(opened, Qt::blue);
        writePage(folder + "a_1.png", Qt::gray);
        writePage(folder + "locked.png", Qt::gray);
        ASSERT_EQ(::chmod((folder + "locked.png").toUtf8().constData(), 0444), 0);
        ASSERT_EQ(::symlink("a.png", (folder + "link.png").toUtf8().constData()), 0);
        QDir(getCachePath()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(getCachePath()));
        cachePage = getCachePath() + "0123456789abcdef0123456789abcdef.png";
        writePage(cachePage, Qt::lightGray);
        planted.clear();
        for (const QString& path : {a, b, opened, folder + "a_1.png", folder + "locked.png", cachePage})
            planted[path] = bytesOf(path);
        planted[folder + "link.png"] = "-> " + QFileInfo(folder + "link.png").symLinkTarget().toUtf8();
    }
    void TearDown() override { ::chmod((folder + "locked.png").toUtf8().constData(), 0644); }

    // The planted file as it is now, in the planted map's terms (empty: gone).
    QByteArray nowOf(const QString& path) const {
        const QFileInfo info(path);
        if (info.isSymLink()) return "-> " + info.symLinkTarget().toUtf8();
        return bytesOf(path);
    }

    // A new window listing a.png, b.png and the scan, a.png shown and turned to the right.
    vl::ImagePtr showEditedPage() {
        window = std::make_unique<MainWindow>("english");
        window->runDialog = [this](QDialog* dialog) { return runDialog(dialog); };
        prompts.openAnswers = QStringList{a, b, cachePage};
        window->form()->act_open->trigger();
        window->pageList()->setCurrItem(0);
        EXPECT_EQ(window->currentFilePath(), a);
        window->form()->act_90Right->trigger();
        EXPECT_TRUE(window->isPageModified());
        prompts.questions.clear();
        prompts.shown.clear();
        switchBoxes = 0;
        return cloneOf(drawn());
    }

    int runDialog(QDialog* dialog) {
        if (auto* box = qobject_cast<Dialog_SaveMessageBox*>(dialog)) {
            ++switchBoxes;
            if (answer == Answer::Cancel || answer == Answer::Escape) return int(QDialog::Rejected);
            box->answer = answer == Answer::Yes ? Dialog_SaveMessageBox::Yes : Dialog_SaveMessageBox::No;
            return int(QDialog::Accepted);
        }
        if (auto* choice = qobject_cast<Dialog_MultiRotate*>(dialog)) {
            choice->pageType = 0; // the current page
            choice->rotateType = 1;
            return int(QDialog::Accepted);
        }
        if (qobject_cast<Dialog_MultiRotateImageFile*>(dialog)) return dialog->exec();
        if (qobject_cast<Dialog_InsertIndex*>(dialog)) return int(QDialog::Accepted);
        // The save dialog of a cache page, the export dialog: Escape.
        return int(QDialog::Rejected);
    }

    // What the viewer draws, its own copy.
    VLImage drawn() const {
        VLImage image = nullptr;
        window->viewer()->getImage(&image);
        return image;
    }
};

struct PathRow {
    const char* name;
    Asks asks;
    std::function<void(LeavingPaths&)> leave;
    // Answers to the questions after the first (closing scanned pages, deleting), in order.
    std::deque<QMessageBox::StandardButton> then = {};
    // The edited file is deleted when the first answer lets the path go on.
    bool deletesEdited = false;
    // The edited file is turned on disk when the first answer lets the path go on.
    bool turnsEdited = false;
};

void selectOnly(LeavingPaths& f, int index) {
    PageList& pages = f.window->pages();
    pages.announce(pages.selectOnly(index));
}

void scan(LeavingPaths& f, const char* slot, int choice) {
    f.prompts.choiceAnswers = {choice}; // 0 clear, 1 keep the listed pages, 2 cancel
    QMetaObject::invokeMethod(f.window.get(), slot);
}

const PathRow kPaths[] = {
    {"switch to another page", Asks::SwitchBox,
     [](LeavingPaths& f) { f.window->pageList()->setCurrItem(1); }},
    {"close the shown page", Asks::SaveQuestion,
     [](LeavingPaths& f) {
         selectOnly(f, 0);
         f.window->form()->act_closeFile->trigger();
     }},
    {"close it with a scan, then No to closing scans",
     Asks::SaveQuestion,
     [](LeavingPaths& f) {
         PageList& pages = f.window->pages();
         pages.announce(pages.selectRange(0, 2));
         f.window->form()->act_closeFile->trigger();
     },
     {QMessageBox::No}},
    {"close all, then No to closing scans",
     Asks::SaveQuestion,
     [](LeavingPaths& f) { f.window->form()->act_closeAll->trigger(); },
     {QMessageBox::No}},
    {"close all, then Yes to closing scans",
     Asks::SaveQuestion,
     [](LeavingPaths& f) { f.window->form()->act_closeAll->trigger(); },
     {QMessageBox::Yes}},
    {"delete, then No to deleting",
     Asks::SaveQuestion,
     [](LeavingPaths& f) {
         selectOnly(f, 0);
         f.window->form()->act_deleteFile->trigger();
     },
     {QMessageBox::No}},
    {"delete, then Yes to deleting",
     Asks::SaveQuestion,
     [](LeavingPaths& f) {
         selectOnly(f, 0);
         f.window->form()->act_deleteFile->trigger();
     },
     {QMessageBox::Yes},
     true},
    {"scan, clearing the list, then No to closing scans",
     Asks::SaveQuestion,
     [](LeavingPaths& f) { scan(f, "on_act_acquire_triggered", 0); },
     {QMessageBox::No}},
    {"scan, clearing the list, then Yes to closing scans",
     Asks::SaveQuestion,
     [](LeavingPaths& f) { scan(f, "on_act_acquire_triggered", 0); },
     {QMessageBox::Yes}},
    {"scan beside the list", Asks::SaveQuestion,
     [](LeavingPaths& f) { scan(f, "on_act_acquire_triggered", 1); }},
    {"scan cancelled at its question", Asks::Nothing,
     [](LeavingPaths& f) { scan(f, "on_act_acquire_triggered", 2); }},
    {"single scan beside the list", Asks::SaveQuestion,
     [](LeavingPaths& f) { scan(f, "on_act_acquireSingle_triggered", 1); }},
    {"insert from the scanner", Asks::SaveQuestion,
     [](LeavingPaths& f) {
         QMetaObject::invokeMethod(f.window.get(), "on_act_insertFromScanner_triggered");
     }},
    {"batch scan beside the list", Asks::SaveQuestion,
     [](LeavingPaths& f) { scan(f, "on_AcquireInto2", 1); }},
    {"insert files", Asks::SwitchBox,
     [](LeavingPaths& f) {
         f.prompts.openAnswers = QStringList{f.opened};
         f.window->form()->act_insert->trigger();
     }},
    {"open files", Asks::SwitchBox,
     [](LeavingPaths& f) {
         f.prompts.openAnswers = QStringList{f.opened};
         f.window->form()->act_open->trigger();
     }},
    {"turn the file on disk",
     Asks::SaveQuestion,
     [](LeavingPaths& f) { f.window->form()->act_multiRotate->trigger(); },
     {},
     false,
     true},
    {"sort", Asks::Nothing, [](LeavingPaths& f) { f.window->form()->act_sortPages->trigger(); }},
    {"move the page to the end", Asks::Nothing,
     [](LeavingPaths& f) { f.window->pageList()->moveItemsTo({f.a}, 2); }},
    {"full screen and back", Asks::Nothing,
     [](LeavingPaths& f) {
         f.window->form()->act_fullscreen->trigger();
         QCoreApplication::processEvents();
         f.window->exitFullScreen();
     }},
    {"export, its dialog escaped", Asks::Nothing,
     [](LeavingPaths& f) {
         selectOnly(f, 0);
         f.window->form()->act_Export->trigger();
     }},
    {"exit", Asks::Closing, [](LeavingPaths& f) { f.window->close(); }},
};

QMessageBox::StandardButton buttonOf(Answer answer) {
    switch (answer) {
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Escape:
        return FakeUserPrompts::kEscape;
    }
    return QMessageBox::NoButton;
}

TEST_F(LeavingPaths, EveryWayOffAnEditedPageShowsTheFileOrKeepsTheEditAndSavesWhatIsShown) {
    for (const PathRow& row : kPaths) {
        for (const Answer given : {Answer::Yes, Answer::No, Answer::Cancel, Answer::Escape}) {
            if (row.asks == Asks::Nothing && given != Answer::Yes) continue; // nothing to answer
            SCOPED_TRACE(std::string(row.name) + ", " +
                         (row.asks == Asks::Nothing ? "no question" : nameOf(given)));
            plant();
            const vl::ImagePtr original = loadFilePage(a, 0);
            answer = given;
            const vl::ImagePtr edit = showEditedPage();
            ASSERT_TRUE(edit);
            ASSERT_FALSE(samePixels(edit.get(), original.get()));

            prompts.buttonAnswers.clear();
            if (row.asks == Asks::SaveQuestion || row.asks == Asks::Closing)
                prompts.buttonAnswers.push_back(buttonOf(given));
            for (QMessageBox::StandardButton then : row.then)
                prompts.buttonAnswers.push_back(then);
            row.leave(*this);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();

            // The question came as the path asks it.
            const bool goesOn = given == Answer::Yes || given == Answer::No;
            if (row.asks == Asks::SwitchBox) {
                EXPECT_EQ(switchBoxes, 1);
            }
            const auto asked = [this](const char* text) {
                return std::any_of(prompts.questions.begin(), prompts.questions.end(),
                                   [text](const FakeUserPrompts::Shown& q) { return q.text == text; });
            };
            if (row.asks == Asks::SaveQuestion) {
                EXPECT_TRUE(asked("modified, save it?"));
            }
            if (row.asks == Asks::Nothing) {
                EXPECT_EQ(switchBoxes, 0);
                EXPECT_FALSE(asked("modified, save it?"));
            }

            // The edited file: written only after Yes at the save question or the switch's box.
            const bool saidSave =
                given == Answer::Yes && (row.asks == Asks::SaveQuestion || row.asks == Asks::SwitchBox);
            const bool closed = row.asks == Asks::Closing && given == Answer::Yes;
            if (row.deletesEdited && goesOn) {
                EXPECT_FALSE(QFileInfo::exists(a)) << "the user asked for it to go";
            } else if (row.turnsEdited && goesOn) {
                EXPECT_FALSE(samePixels(loadFilePage(a, 0).get(), original.get())) << "turned on disk";
            } else if (saidSave) {
                EXPECT_TRUE(samePixels(loadFilePage(a, 0).get(), edit.get())) << "the edit was saved";
            } else {
                EXPECT_EQ(nowOf(a), planted[a]) << "the refused edit was not written";
            }
            // The user's other files, byte for byte (the link still a link to the edited file).
            for (const auto& [path, bytes] : planted) {
                if (path != a) {
                    EXPECT_EQ(nowOf(path), bytes) << path.toStdString();
                }
            }
            if (closed) {
                EXPECT_FALSE(window->isVisible());
                continue;
            }

            // The viewer draws the edit, still marked, or the shown file as it is on disk.
            const bool keepsEdit = row.asks == Asks::Nothing || row.asks == Asks::Closing || !goesOn;
            EXPECT_EQ(window->isPageModified(), keepsEdit);
            const QString shown = window->currentFilePath();
            if (window->isPageModified()) {
                EXPECT_EQ(shown, a);
                EXPECT_TRUE(samePixels(drawn(), edit.get())) << "the marked edit is on screen";
            } else if (shown.isEmpty()) {
                EXPECT_EQ(drawn(), nullptr);
            } else {
                EXPECT_TRUE(samePixels(drawn(), loadFilePage(shown, window->currentPage()).get()))
                    << "the viewer shows " << shown.toStdString() << " as it is on disk";
            }

            // A Save now writes what the viewer draws, and nothing the user refused.
            const vl::ImagePtr beforeSave = cloneOf(drawn());
            prompts.buttonAnswers.clear();
            if (window->form()->act_save->isEnabled()) window->form()->act_save->trigger();
            if (!shown.isEmpty() && !isCachePage(shown, getCachePath()) && QFileInfo::exists(shown)) {
                EXPECT_TRUE(samePixels(loadFilePage(shown, 0).get(), beforeSave.get()))
                    << "the file saved is what was drawn: " << shown.toStdString();
            }
            if (!keepsEdit && !saidSave && !row.deletesEdited && !row.turnsEdited) {
                EXPECT_TRUE(samePixels(loadFilePage(a, 0).get(), original.get()))
                    << "the declined turn never reaches the file";
            }
            for (const auto& [path, bytes] : planted) {
                if (path != a && path != shown) {
                    EXPECT_EQ(nowOf(path), bytes) << path.toStdString();
                }
            }
        }
    }
}

// A lost file's red reason stays on the status line only while that page is shown.
TEST_F(LeavingPaths, TheStatusLineFollowsTheShownPageAfterALostFile) {
    const QString lostText = "The page cannot be shown: File does not exist";
    for (const bool removeIt : {true, false}) {
        SCOPED_TRACE(removeIt ? "Yes, remove it" : "No, keep it listed");
        plant();
        const QString lost = folder + "lost.png";
        writePage(lost, Qt::gray);
        window = std::make_unique<MainWindow>("english");
        window->runDialog = [this](QDialog* dialog) { return runDialog(dialog); };
        prompts.openAnswers = QStringList{a, lost, b};
        window->form()->act_open->trigger();
        window->pageList()->setCurrItem(0);
        ASSERT_TRUE(QFile::remove(lost));

        prompts.buttonAnswers = {removeIt ? QMessageBox::Yes : QMessageBox::No};
        window->pageList()->setCurrItem(1);
        QCoreApplication::processEvents();
        ASSERT_FALSE(prompts.questions.empty());
        EXPECT_EQ(prompts.questions.back().text, "file lost, remove it?");
        if (removeIt) {
            EXPECT_EQ(window->pages().indexOf(lost), -1);
            EXPECT_NE(window->currentFilePath(), lost);
            EXPECT_NE(window->statusWidget()->statusText(), lostText) << "the lost page is not shown";
            EXPECT_FALSE(window->statusWidget()->statusIsError());
            window->pageList()->setCurrItem(window->pages().indexOf(b));
            EXPECT_EQ(window->currentFilePath(), b);
            EXPECT_TRUE(drawn() != nullptr);
            EXPECT_NE(window->statusWidget()->statusText(), lostText) << "another page is shown";
            EXPECT_FALSE(window->statusWidget()->statusIsError());
        } else {
            EXPECT_EQ(window->currentFilePath(), lost);
            EXPECT_EQ(drawn(), nullptr);
            EXPECT_EQ(window->statusWidget()->statusText(), lostText);
            EXPECT_TRUE(window->statusWidget()->statusIsError());
            window->pageList()->setCurrItem(2);
            EXPECT_EQ(window->currentFilePath(), b);
            EXPECT_NE(window->statusWidget()->statusText(), lostText);
            EXPECT_FALSE(window->statusWidget()->statusIsError());
            // Back on the lost page (kept listed again), its reason is said again.
            prompts.answerYes = false;
            window->pageList()->setCurrItem(1);
            EXPECT_EQ(window->statusWidget()->statusText(), lostText);
        }
        // A text of another command stays: only what was said of the page goes with it.
        window->form()->act_toolBar->trigger();
        const QString other = window->statusWidget()->statusText();
        window->pageList()->setCurrItem(0);
        EXPECT_EQ(window->statusWidget()->statusText(), other);
    }
}

} // namespace
