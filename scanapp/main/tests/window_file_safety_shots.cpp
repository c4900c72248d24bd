// Saves pictures of the boxes that tell the user a file was left as it is, each as the window shows
// it after the real command, for looking at them under a window manager (scripts/screenshots-scanapp):
// saving a page whose file has a second name, rotating several files of which a document and a
// read-only file are skipped, and deleting a listed file that cannot be removed.
//   main_window_file_shots <folder> english|chinese
// Runs in a private HOME of its own (the window writes config.ini), never reaching the version server.
#include "immutable_file.h"
#include "ShotsProgram.h"
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "views/VLImgThumb.h"
#include "views/editing/Dialog_MultiRotate.h"
#include <ScreenGrab.h>
#include <VLImgFmt.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shows a message box through the command and saves it once it is up, with the title bar around it;
// other modal windows on the way (a progress dialog) are left to run.
void shootBox(const std::function<void()>& show, const QString& path) {
    ModalAnswerer answer(
        [path](QWidget* box) {
            if (!qobject_cast<QMessageBox*>(box)) return;
            const QRect around = box->frameGeometry().adjusted(-20, -40, 20, 20);
            QPixmap shot =
                box->screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height());
            if (shot.isNull()) shot = box->grab();
            shot.save(path);
            box->close();
        },
        1000);
    show();
}

QString writePage(const QString& path) {
    return writePlainPage(path, Qt::lightGray, 300, 400);
}

} // namespace

int main(int argc, char** argv) {
    ShotsProgram program(argc, argv);
    if (!program.ready) return 2;
    const QString& folder = program.folder;
    const QString suffix = program.pictureSuffix();
    const QString pages = program.home.path() + QStringLiteral("/Pictures");
    QDir().mkpath(pages + QStringLiteral("/locked"));

    MainWindow window(program.language);
    window.show();
    settle(1500);

    // Rotating all listed files: a document and a read-only file are named in the result.
    const QString document = pages + QStringLiteral("/contract.pdf");
    VLImage picture = nullptr;
    if (VLBase_CreateImage(300, 400, 3, 1, &picture) == 0) {
        VLImgFmt_SaveImage(picture, 0, nullptr, document.toUtf8().constData());
        VLBase_DestroyImage(picture);
    }
    const QString locked = writePage(pages + QStringLiteral("/read-only page.png"));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    window.pageList()->addItems({writePage(pages + QStringLiteral("/page 1.png")), document, locked,
                                 writePage(pages + QStringLiteral("/page 2.png"))},
                                true);
    settle(800);
    window.runDialog = [](QDialog* dialog) {
        if (auto* choice = qobject_cast<Dialog_MultiRotate*>(dialog)) {
            choice->pageType = 4; // all pages
            return int(QDialog::Accepted);
        }
        return dialog->exec();
    };
    shootBox([&] { window.form()->act_multiRotate->trigger(); },
             folder + QStringLiteral("multirotate-skipped") + suffix);
    window.pageList()->removeAllItems();
    settle(200);

    // Deleting a listed file that cannot be removed: immutable for root, in a read-only folder else.
    const QString kept = writePage(pages + QStringLiteral("/locked/kept page.png"));
    const bool root = ::geteuid() == 0;
    if (root)
        setImmutable(kept, true);
    else
        ::chmod((pages + QStringLiteral("/locked")).toUtf8().constData(), 0555);
    window.pageList()->addItems({kept}, true);
    settle(500);
    window.pageList()->setCurrItem(0);
    {
        // Yes to "Are you sure to delete selected file?", then the picture of the message.
        int boxes = 0;
        ModalAnswerer answer(
            [&](QWidget* box) {
                if (boxes++ == 0) {
                    if (auto* message = qobject_cast<QMessageBox*>(box))
                        message->button(QMessageBox::Yes)->click();
                    return;
                }
                const QRect around = box->frameGeometry().adjusted(-20, -40, 20, 20);
                box->screen()
                    ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
                    .save(folder + QStringLiteral("delete-not-removable") + suffix);
                box->close();
            },
            1000);
        window.form()->act_deleteFile->trigger();
    }
    if (root) setImmutable(kept, false);
    ::chmod((pages + QStringLiteral("/locked")).toUtf8().constData(), 0755);

    // Last, as the page stays edited: a page whose file has a second name; Save refuses and says why.
    const QString shared = writePage(pages + QStringLiteral("/shared page.png"));
    ::link(shared.toUtf8().constData(), (pages + QStringLiteral("/second name.png")).toUtf8().constData());
    window.pageList()->addItems({shared}, true);
    settle(500);
    window.form()->act_90Right->trigger();
    shootBox([&] { window.form()->act_save->trigger(); },
             folder + QStringLiteral("save-hard-linked") + suffix);

    return 0;
}
