/*
 * Builds one widget out of the form's labels and a small zoom tool bar, and turns page, size,
 * mouse and zoom values into label text as the setters are called. The labels themselves hold the
 * shown texts, and the getters read them back. Beside them the widget keeps the error and
 * transient flags and the last lasting status, which endTransientStatus() puts back once a
 * transient text has had its time. A double click on the status label is caught by an event filter
 * and leaves as a signal.
 */
#include "Widget_StatusBar.h"

#include "ui_Widget_StatusBar.h"

#include <VLBase.h>

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

Widget_StatusBar::Widget_StatusBar(QAction* zoomIn, QAction* zoomOut, QStatusBar* parent)
    : QWidget(parent), ui(new Ui::Widget_StatusBar) {
    ui->setupUi(this);

    // The order of the add calls is the order from left to right: zoom in, percentage, zoom out. A
    // null action just leaves its button out.
    auto* zoomBar = new QToolBar(this);
    zoomBar->setFixedHeight(20);
    if (zoomIn) zoomBar->addAction(zoomIn);
    zoomLabel_ = new QLabel(QStringLiteral("0%"), zoomBar);
    zoomLabel_->setFixedWidth(40);
    zoomLabel_->setAlignment(Qt::AlignCenter);
    zoomBar->addWidget(zoomLabel_);
    if (zoomOut) zoomBar->addAction(zoomOut);
    // A long status text is shortened before the zoom buttons give way.
    zoomBar->setSizePolicy(QSizePolicy::Fixed, zoomBar->sizePolicy().verticalPolicy());
    ui->horizontalLayout->addWidget(zoomBar, 0, Qt::AlignRight);

    // Placeholders that stand until the matching setter is called for the first time; the zoom
    // label's "0%" is replaced here too.
    ui->lbl_page->setText(tr("page"));
    ui->lbl_size->setText(tr("size"));
    ui->lbl_mousePos->setText(tr("mousePos"));
    zoomLabel_->setText(tr("zoom"));
    // QLabel has no double-click signal, so this widget watches the label's events. The label
    // exists only after setupUi().
    ui->lbl_devSts->installEventFilter(this);

    if (parent) {
        parent->addWidget(this, 1);
        parent->setStyleSheet(QStringLiteral("QStatusBar::item{border: 0px}"));
    }
}

Widget_StatusBar::~Widget_StatusBar() {
    VLBase_WriteInfo(VLBASE_INFOTYPE_DEBUG, "~Widget_StatusBar");
    delete ui;
}

void Widget_StatusBar::setStatus(const QString& text, bool error) {
    setStatus(text, error, error);
}

// Only a lasting text is remembered, so several transient texts in a row cover the same one: after
// "Ready", then two transient reports, endTransientStatus() brings back "Ready".
void Widget_StatusBar::setStatus(const QString& text, bool error, bool transient) {
    transient_ = transient;
    if (!transient) lasting_ = text;
    ui->lbl_devSts->setText(text);
    QPalette palette = ui->lbl_devSts->palette();
    palette.setColor(QPalette::WindowText, error ? Qt::red : Qt::black);
    ui->lbl_devSts->setPalette(palette);
    error_ = error;
}

void Widget_StatusBar::setMousePos(int x, int y) {
    ui->lbl_mousePos->setText(QStringLiteral("X:%1, Y:%2").arg(x).arg(y));
}

void Widget_StatusBar::setPage(int count, int index) {
    // The index counts from zero: count 5 and index 0 show "1/5", and count 0 with index -1 shows
    // "0/0".
    ui->lbl_page->setText(QStringLiteral("%1/%2").arg(index + 1).arg(count));
}

void Widget_StatusBar::setImageSize(int width, int height, int bits) {
    ui->lbl_size->setText(QStringLiteral("%1*%2*%3").arg(width).arg(height).arg(bits));
}

void Widget_StatusBar::setZoom(double scale) {
    // Truncated toward zero: 0.999 shows 99%.
    zoomLabel_->setText(QStringLiteral("%1%").arg(static_cast<int>(scale * 100.0)));
}

int Widget_StatusBar::widthForWholeStatus() const {
    // The layout is asked afresh: a hidden label's new text has not reached it.
    layout()->invalidate();
    // Starts from the width the present texts need, the whole status text among them; the loop
    // then adds what the other fields may still grow.
    int width = sizeHint().width();
    const struct {
        const QLabel* field;
        const char* widest;
    } fields[] = {{ui->lbl_page, "9999/9999"},
                  {ui->lbl_size, "99999*99999*24"},
                  {ui->lbl_mousePos, "X:99999, Y:99999"}};
    for (const auto& f : fields) {
        const QMargins margins = f.field->contentsMargins();
        // Measured in the label's own font, with the contents margins and the label's margin on
        // both sides, to be comparable with its size hint.
        const int widest = f.field->fontMetrics().horizontalAdvance(QLatin1String(f.widest)) +
                           margins.left() + margins.right() + 2 * f.field->margin();
        // A field that now needs 30 pixels and may need 70 adds 40; one already wider than its
        // sample adds nothing.
        width += std::max(0, widest - f.field->sizeHint().width());
    }
    return width;
}

QString Widget_StatusBar::statusText() const {
    return ui->lbl_devSts->text();
}
bool Widget_StatusBar::statusIsError() const {
    return error_;
}
bool Widget_StatusBar::statusIsTransient() const {
    return transient_;
}

void Widget_StatusBar::endTransientStatus() {
    // Restoring clears the transient flag, so a second call does nothing.
    if (transient_) setStatus(lasting_, false, false);
}
QString Widget_StatusBar::pageText() const {
    return ui->lbl_page->text();
}
QString Widget_StatusBar::sizeText() const {
    return ui->lbl_size->text();
}
QString Widget_StatusBar::mousePosText() const {
    return ui->lbl_mousePos->text();
}
QString Widget_StatusBar::zoomText() const {
    return zoomLabel_->text();
}

bool Widget_StatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->lbl_devSts && event->type() == QEvent::MouseButtonDblClick) {
        emit statusInfoDblClick();
        // The double click ends here; every other event goes on to its receiver.
        return true;
    }
    return false;
}
