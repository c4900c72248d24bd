// Saves pictures of the windows that must fit a small screen, for looking at them under a window
// manager (scripts/screenshots-scanapp): the main window as it opens with a three-page file open, the
// main window with a long status text, the annotation editor (also with the rectangle tool chosen),
// the batch dialog with a 60-character prefix, the cache folder dialog with a long path, the
// source list, a short message box and a box with the program's icon.
//   main_window_fit_shots <folder> english|chinese
// Runs in a private HOME of its own (the window writes config.ini), never reaching the version server.
#include "ShotsProgram.h"
#include "MainWindow.h"
#include "Widget_StatusBar.h"
#include "ui_MainWindow.h"

#include "core/DeviceTexts.h"
#include "shared/ConfigAccess.h"
#include "dialogs/Dialog_AquireInto.h"
#include "dialogs/Dialog_ClrCache.h"
#include "ui_MainWindow.h"
#include "views/VLImgThumb.h"
#include "views/editing/Dialog_ImageEditor.h"
#include <FakeUserPrompts.h>
#include <ScreenGrab.h>
#include <UserPrompts.h>
#include <VLImgFmt.h>
#include <VLTwainUI.h>
#include <lang.h>

#include <VLImgFmt.h>

#include <VLImgFmt.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

void shoot(QWidget& window, const QString& path) {
    window.show();
    settle(800);
    saveScreenshot(&window, path);
}

// Shows a box through the prompt seam and saves it once it is up.
void shootBox(const std::function<void()>& show, const QString& path) {
    // The screen around the box, with the title bar the window manager draws above it.
    ModalAnswerer answer([path](QWidget* box) {
        const QRect around = box->frameGeometry().adjusted(-20, -40, 20, 20);
        QPixmap shot = box->screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height());
        if (shot.isNull()) shot = box->grab();
        shot.save(path);
        box->close();
    });
    show();
}

// A three-page TIFF of lined pages with a page number, as a multi-page document to open.
QString writeThreePageTiff(const QString& folder) {
    const QString path = folder + QStringLiteral("/three-pages.tif");
    VLImgFmtWriter writer = nullptr;
    if (VLImgFmt_OpenImageWriter(path.toUtf8().constData(), 4, &writer) != 0) return QString();
    for (int number = 1; number <= 3; ++number) {
        QImage page(1240, 1754, QImage::Format_RGB888);
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.setPen(QPen(Qt::darkGray, 6));
        for (int y = 300; y < 1600; y += 60)
            painter.drawLine(150, y, 1090, y);
        QFont font = painter.font();
        font.setPixelSize(120);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 60, 1240, 200), Qt::AlignCenter, QString::number(number));
        painter.end();
        const VLImageInfo info{1240, 1754, VLBASE_IMGTYPE_RGB, static_cast<uint32_t>(page.bytesPerLine()),
                               VLBASE_IMGORIGIN_TOP};
        VLImage image = nullptr;
        if (VLBase_CreateImageWithData(page.bits(), &info, &image) == 0) {
            VLImgFmt_SaveImageToWriter(writer, image, nullptr);
            VLBase_DestroyImage(image);
        }
    }
    VLImgFmt_CloseImageWriter(writer);
    return path;
}

} // namespace

int main(int argc, char** argv) {
    ShotsProgram program(argc, argv);
    if (!program.ready) return 2;
    const QString& folder = program.folder;
    const QString& language = program.language;
    const QString suffix = program.pictureSuffix();

    const QString longFolder =
        program.home.path() + QStringLiteral("/Documents/VorlaScan2/Batch scans of the accounting "
                                             "department/Invoices and receipts/2026-12-13/");
    {
        MainWindow opened(language);
        const QString document = writeThreePageTiff(program.home.path());
        FakeUserPrompts answers;
        answers.openAnswers = QStringList{document};
        opened.form()->act_open->trigger();
        shoot(opened, folder + QStringLiteral("fit-main-window-multipage") + suffix);
    }

    MainWindow window(language);
    window.show();
    settle(800);
    window.statusWidget()->setStatus(
        QStringLiteral("Could not write ") + longFolder + QStringLiteral("VLScan001.jpg"), true);
    shoot(window, folder + QStringLiteral("fit-main-window-long-status") + suffix);

    shootBox(
        [&] {
            userPrompts().inform(&window, QMessageBox::Information, MainWindow::tr("Prompt"),
                                 MainWindow::tr("Open failed"));
        },
        folder + QStringLiteral("fit-open-failed") + suffix);
    shootBox(
        [&] {
            VLTwainDeviceCustomInfo info{};
            std::strcpy(info.vendor, "Vorla");
            userPrompts().inform(&window, QMessageBox::NoIcon,
                                 MainWindow::tr("about %1").arg(window.windowTitle()), deviceAboutText(info));
        },
        folder + QStringLiteral("fit-about") + suffix);

    // The questions before an edited page is left, the closing question with an unsaved page, the
    // refusal of a file without write permission and the note on a document's page under auto-save,
    // each as the window shows it. Each box is closed by its close button, which keeps the page.
    {
        QImage small(300, 400, QImage::Format_RGB888);
        small.fill(Qt::lightGray);
        const QString locked = program.home.path() + QStringLiteral("/read-only page.png");
        const QString other = program.home.path() + QStringLiteral("/other page.png");
        small.save(locked);
        small.save(other);
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        window.pageList()->addItems({other, locked}, true);
        window.form()->act_90Right->trigger();
        shootBox([&] { window.form()->act_closeAll->trigger(); },
                 folder + QStringLiteral("question-save-modified") + suffix);
        shootBox([&] { window.pageList()->setCurrItem(0); },
                 folder + QStringLiteral("question-save-on-page-switch") + suffix);
        settle(200);
        shootBox([&] { window.close(); }, folder + QStringLiteral("question-close-unsaved") + suffix);
        shootBox([&] { window.form()->act_save->trigger(); },
                 folder + QStringLiteral("save-no-write-permission") + suffix);

        const QString document = program.home.path() + QStringLiteral("/document.ofd");
        VLImage picture = nullptr;
        if (VLBase_CreateImage(300, 400, 3, 1, &picture) == 0) {
            VLImgFmt_SaveImage(picture, 0, nullptr, document.toUtf8().constData());
            VLBase_DestroyImage(picture);
        }
        // The turned page is dropped (No) when the document takes the viewer.
        ModalAnswerer drop([](QWidget* box) {
            if (auto* no = box->findChild<QPushButton*>(QStringLiteral("pbtn_No"))) no->click();
        });
        window.pageList()->addItems({document}, true);
        settle(1500);
        window.form()->act_autoSave->trigger();
        window.form()->act_90Right->trigger();
        shoot(window, folder + QStringLiteral("status-document-not-auto-saved") + suffix);
        window.form()->act_autoSave->trigger();
    }

    QImage page(2480, 3508, QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setPen(QPen(Qt::darkGray, 12));
    for (int y = 300; y < 3300; y += 120)
        painter.drawLine(250, y, 2230, y);
    painter.end();
    Dialog_ImageEditor editor(&window);
    editor.setImage(page);
    shoot(editor, folder + QStringLiteral("fit-annotation-editor") + suffix);
    editor.findChild<QPushButton*>(QStringLiteral("btn_rect"))->click();
    shoot(editor, folder + QStringLiteral("fit-annotation-editor-rect-tool") + suffix);
    editor.resize(800, editor.height());
    shoot(editor, folder + QStringLiteral("fit-annotation-editor-narrow") + suffix);
    editor.hide();

    Dialog_AquireInto batch(&window);
    batch.findChild<QLineEdit*>(QStringLiteral("lineEdit_fileName"))
        ->setText(QStringLiteral("Invoices_and_receipts_of_the_accounting_department_2026_12_"));
    shoot(batch, folder + QStringLiteral("fit-batch-long-prefix") + suffix);
    batch.hide();

    setCfgString("save", "cachePath", longFolder + QStringLiteral("Cache/"));
    Dialog_ClrCache cache(&window);
    shoot(cache, folder + QStringLiteral("fit-cache-long-path") + suffix);
    cache.hide();

    // The source list as the client library shows it, in the language the program recorded.
    lang_set_code_page(codePageFor(language));
    TW_IDENTITY sources[2] = {};
    for (TW_IDENTITY& source : sources)
        source.Id = 1 + TW_UINT32(&source - sources);
    std::snprintf(sources[0].ProductName, sizeof sources[0].ProductName, "%s", "Vorla DS-700 simulated");
    std::snprintf(sources[1].ProductName, sizeof sources[1].ProductName, "%s", "Vorla DS-600");
    ModalAnswerer answer([&](QWidget* list) {
        // The screen around the dialog, with the title bar the window manager draws above it.
        const QRect around = list->frameGeometry().adjusted(-20, -40, 20, 20);
        list->screen()
            ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
            .save(folder + QStringLiteral("fit-source-list") + suffix);
        list->close();
    });
    TW_IDENTITY choice{};
    show_twain_srclist_ui(sources, 2, "Vorla DS-700 simulated", nullptr, &choice);
    return 0;
}
