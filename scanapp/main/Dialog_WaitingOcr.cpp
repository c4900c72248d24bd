#include "Dialog_WaitingOcr.h"

#include "ui_Dialog_WaitingOcr.h"

#include "DialogFlags.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMovie>
#include <QPointer>

namespace {

// The input that a modal box keeps from the windows behind it. A close of a window is not among them.
bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

Dialog_WaitingOcr::Dialog_WaitingOcr(QWidget* parent) : QDialog(parent), ui(new Ui::Dialog_WaitingOcr) {
    ui->setupUi(this);
    setWindowFlags(kCloseOnlyDialogFlags);
    setWindowTitle(tr("Processing ocr..."));
    ui->label_text->setText(tr("Ocr in progress, please wait..."));
    //: the button that stops waiting for text recognition; what waited is not done
    ui->pushButton_cancel->setText(tr("Cancel"));
    auto* movie = new QMovie(QStringLiteral(":images/image_rsc/logo/waiting.gif"), QByteArray(), this);
    movie->setCacheMode(QMovie::CacheAll);
    movie->setScaledSize(ui->label_gif->size());
    ui->label_gif->setMovie(movie);
    movie->start();
    ui->label_gif->show();
    connect(this, &Dialog_WaitingOcr::ocrFinish, this, &Dialog_WaitingOcr::on_ocrFinish);
}

Dialog_WaitingOcr::~Dialog_WaitingOcr() = default;

void Dialog_WaitingOcr::on_ocrFinish() {
    accept();
}

void Dialog_WaitingOcr::on_pushButton_cancel_clicked() {
    reject();
}

int Dialog_WaitingOcr::exec() {
    // Not a modal box: the window system's close of a window behind a modal box never reaches it, and
    // the main window must stay closable while a worker takes long. The input filter below stands in
    // for the modality.
    setResult(0);
    setWindowModality(Qt::NonModal);
    QEventLoop loop;
    const QPointer<Dialog_WaitingOcr> self(this);
    const auto ended = connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    qApp->installEventFilter(this);
    show();
    raise();
    activateWindow();
    loop.exec(QEventLoop::DialogExec);
    if (!self) return QDialog::Rejected;
    qApp->removeEventFilter(this);
    disconnect(ended);
    return result();
}

bool Dialog_WaitingOcr::eventFilter(QObject* watched, QEvent* event) {
    // A native window's input goes on to its widget, which is judged below.
    if (!isUserInput(event->type()) || watched->isWindowType()) return false;
    // What belongs to this box, or to a modal box over it (the main window's close question), passes;
    // so does what belongs to no window at all.
    for (QObject* object = watched; object; object = object->parent()) {
        if (object == this) return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget && widget->isWindow()) {
            QWidget* modal = QApplication::activeModalWidget();
            return !(modal && (widget == modal || modal->isAncestorOf(widget)));
        }
    }
    return false;
}
