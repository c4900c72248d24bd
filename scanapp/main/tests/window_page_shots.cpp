// Saves pictures of the main window after an edited page was declined on the way to a scan: a page
// turned, then "scan beside the listed pages" and No to "save it?": the window shows the page as it
// is in its file, for looking at it under a window manager.
//   main_window_page_shots <folder> english|chinese
// Runs in a private HOME of its own (the window writes config.ini), never reaching the version server.
#include "ShotsProgram.h"
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "views/VLImgThumb.h"
#include <ScreenGrab.h>

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPainter>

namespace {

// A letter-like page whose top is plain to see: a dark band with a title above lines of text.
QString writePage(const QString& path) {
    QImage page(420, 594, QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.fillRect(QRect(0, 0, 420, 90), QColor(40, 70, 120));
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPointSize(26);
    painter.setFont(title);
    painter.drawText(QRect(0, 0, 420, 90), Qt::AlignCenter, QStringLiteral("TOP OF THE PAGE"));
    painter.setPen(Qt::gray);
    for (int y = 130; y < 560; y += 24)
        painter.drawLine(40, y, 380 - (y % 3) * 40, y);
    painter.end();
    page.save(path);
    return path;
}

} // namespace

int main(int argc, char** argv) {
    ShotsProgram program(argc, argv);
    if (!program.ready) return 2;
    const QString pages = program.home.path() + QStringLiteral("/Pictures");
    QDir().mkpath(pages);

    MainWindow window(program.language);
    window.resize(1200, 720);
    window.show();
    settle(1500);
    window.pageList()->addItems({writePage(pages + QStringLiteral("/letter.png"))}, true);
    settle(500);
    window.pageList()->setCurrItem(0);
    window.form()->act_90Right->trigger();
    settle(500);
    saveScreenshot(&window, program.folder + QStringLiteral("page-turned") + program.pictureSuffix());

    // The scan's questions: keep the listed pages (the second of its actions), then No to saving.
    ModalAnswerer answer(
        [](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            if (!message) return;
            if (QAbstractButton* no = message->button(QMessageBox::No)) {
                no->click();
                return;
            }
            int actions = 0;
            for (QAbstractButton* button : message->buttons())
                if (message->buttonRole(button) == QMessageBox::ActionRole && ++actions == 2) {
                    button->click();
                    return;
                }
            message->reject();
        },
        700);
    QMetaObject::invokeMethod(&window, "on_act_acquire_triggered");
    settle(1000);
    saveScreenshot(&window,
                   program.folder + QStringLiteral("page-declined-before-scan") + program.pictureSuffix());
    return 0;
}
