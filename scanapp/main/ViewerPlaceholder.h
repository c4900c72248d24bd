// PLACEHOLDER until the page viewer widget joins the build: an empty area in the viewer's spot that
// shows no page. It only answers the few calls the main window makes, always as "no image".
#pragma once

#include <VLBase.h>

#include <QLabel>

class ViewerPlaceholder : public QLabel {
    Q_OBJECT

public:
    explicit ViewerPlaceholder(QWidget* parent = nullptr) : QLabel(parent) {
        setAlignment(Qt::AlignCenter);
        setText(QStringLiteral("[page viewer placeholder]"));
    }
    int setImage(VLImage) { return 1; }
    int clearImage() { return 0; }
    VLImage getImage() const { return nullptr; }
    int fitWndSize() { return 1; }
    int fitWndWidth() { return 1; }
    int realSize() { return 1; }
    int zoomIn() { return 1; }
    int zoomOut() { return 1; }
    int setColorInfoEnabled(bool) { return 0; }

signals:
    void scaleChanged(double scale);
    void mousePos(int x, int y);
    void drop(const QObject* source, const QStringList& fileNames);
    void doubleClicked();
};
