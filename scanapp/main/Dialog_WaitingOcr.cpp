#include "Dialog_WaitingOcr.h"

#include "ui_Dialog_WaitingOcr.h"

#include <QCloseEvent>
#include <QMovie>

Dialog_WaitingOcr::Dialog_WaitingOcr(QWidget* parent) : QDialog(parent), ui(new Ui::Dialog_WaitingOcr) {
    ui->setupUi(this);
    // A title but no close button: the box ends by itself.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowTitle(tr("Processing ocr..."));
    ui->label_text->setText(tr("Ocr in progress, please wait..."));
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

void Dialog_WaitingOcr::reject() {}

void Dialog_WaitingOcr::closeEvent(QCloseEvent* event) {
    event->ignore();
}
