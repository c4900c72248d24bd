#pragma once

#include "FullScreenHost.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace Ui {
class Dialog_FullScreen;
}

// Shows the page list's files one at a time over the whole screen on black, with buttons (and the
// arrow keys) for the previous or next file and the previous or next page of a multi-page file. The
// buttons and the exit button fade out while the mouse rests. Esc, the exit button and the window
// manager's close (Alt+F4) hand control back to the host; the viewer never just goes, since the host
// is hidden behind it and the program would end with it.
class Dialog_FullScreen : public QDialog {
    Q_OBJECT

public:
    // fileNames: the listed files in list order; currIndex: the file shown first (-1, or an index
    // outside the list, for none); currPage: its page.
    Dialog_FullScreen(FullScreenHost* mainWindow, const QStringList& fileNames, int currIndex, int currPage);
    ~Dialog_FullScreen() override;

    // Read-only views for tests.
    int currentFile() const { return currentFile_; }
    int currentPage() const { return currentPage_; }
    int pageCount() const { return pageCount_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private slots:
    void on_btn_exit_clicked();
    void on_btn_prePage_clicked();
    void on_btn_nextPage_clicked();
    void on_btn_pre_clicked();
    void on_btn_next_clicked();
    void on_hide();
    void on_escape();
    void on_mousePos(int x, int y);

private:
    void readPageCount();
    void showCurrentPage();
    void showBar();
    void updateButtons();
    void openFile(int index);
    void exitLater();

    std::unique_ptr<Ui::Dialog_FullScreen> ui;
    FullScreenHost* mainWindow_;
    QStringList fileNames_;
    QString currentPath_;
    int currentFile_ = -1;
    int pageCount_ = 0;
    int currentPage_ = -1;
    QTimer hideTimer_;
    QGraphicsOpacityEffect* barEffect_ = nullptr;  // owned by the control bar
    QGraphicsOpacityEffect* exitEffect_ = nullptr; // owned by the exit button
    QPropertyAnimation* barFade_ = nullptr;
    QPropertyAnimation* exitFade_ = nullptr;
};
