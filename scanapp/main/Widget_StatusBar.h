// The single widget of the main window's status bar: status text (red for errors), page position,
// image size, mouse position and the zoom factor between the zoom buttons.
#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QStatusBar;

namespace Ui {
class Widget_StatusBar;
}

class Widget_StatusBar : public QWidget {
    Q_OBJECT

public:
    // Adds itself to the status bar with stretch 1; zoomIn and zoomOut go into its small tool bar.
    Widget_StatusBar(QAction* zoomIn, QAction* zoomOut, QStatusBar* parent);
    ~Widget_StatusBar() override;

    // An error text is transient: a report of what one command did, which gives way at the next
    // scan or change of the shown file. Any other text is the status that lies beneath.
    void setStatus(const QString& text, bool error);
    // A text that is transient though no error (a command stopped, a report of what it did).
    void setStatus(const QString& text, bool error, bool transient);
    // A transient text gives way to the status it covered; other texts stay.
    void endTransientStatus();
    void setMousePos(int x, int y);
    void setPage(int count, int index);
    void setImageSize(int width, int height, int bits);
    void setZoom(double scale);

    // The width at which the present status text shows whole beside the other fields, however wide
    // their usual values grow (a page of four-digit counts, five-digit sizes and positions).
    int widthForWholeStatus() const;

    // Read back for the window's tests.
    QString statusText() const;
    bool statusIsError() const;
    bool statusIsTransient() const;
    QString pageText() const;
    QString sizeText() const;
    QString mousePosText() const;
    QString zoomText() const;

signals:
    void statusInfoDblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Ui::Widget_StatusBar* ui;
    QLabel* zoomLabel_ = nullptr;
    bool error_ = false;
    bool transient_ = false;
    QString lasting_; // the last text that was not transient
};
