#include "Dialog_upgradeFirmware.h"

#include "ui_Dialog_upgradeFirmware.h"

#include <QMovie>

Dialog_upgradeFirmware::Dialog_upgradeFirmware(vlsane_handle device, const std::string& path, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_upgradeFirmware>()), device_(device), path_(path) {
    ui->setupUi(this);
    setWindowTitle(tr("upgrade"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui->label_text->setText(tr("firmware upgrade in progress, please wait..."));
    movie_ = new QMovie(QStringLiteral(":images/image_rsc/logo/waiting.gif"), QByteArray(), this);
    // Played at its own size, centred in the label: stretched to the label it would be squashed.
    movie_->setCacheMode(QMovie::CacheAll);
    ui->label_gif->setMovie(movie_);
    movie_->start();
    // A write that threw has failed: the result stays 1.
    connect(&worker_, &Worker::failed, this, &Dialog_upgradeFirmware::on_finish);
    writing_ = true;
    const bool started = worker_.start(
        [device = device_, path = path_](const Worker::Control&) {
            return sane_vlsane_io_control(device, VLSANE_IO_CTRL_UPGRADE_FIRMWARE,
                                          const_cast<char*>(path.c_str()), nullptr);
        },
        [this](int status) {
            if (status == VLSANE_STATUS_GOOD) result_ = 0;
            on_finish();
        });
    if (!started) {
        // Without a worker nothing is written: end at once with the failure result.
        writing_ = false;
        QMetaObject::invokeMethod(this, &Dialog_upgradeFirmware::on_finish, Qt::QueuedConnection);
    }
}

Dialog_upgradeFirmware::~Dialog_upgradeFirmware() {
    worker_.wait();
}

void Dialog_upgradeFirmware::on_finish() {
    writing_ = false;
    accept();
}

void Dialog_upgradeFirmware::reject() {
    if (writing_) return;
    QDialog::reject();
}
