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
    connect(this, &Dialog_upgradeFirmware::finish, this, &Dialog_upgradeFirmware::on_finish,
            Qt::QueuedConnection);
    writing_ = true;
    if (VLBase_OpenThread(&Dialog_upgradeFirmware::UpgradeFirmwareThread, this, &thread_) != VL_OK) {
        // Without a worker nothing is written: end at once with the failure result.
        thread_ = nullptr;
        writing_ = false;
        emit finish();
    }
}

Dialog_upgradeFirmware::~Dialog_upgradeFirmware() {
    if (thread_) VLBase_CloseThread(thread_);
}

void Dialog_upgradeFirmware::on_finish() {
    writing_ = false;
    accept();
}

void Dialog_upgradeFirmware::reject() {
    if (writing_) return;
    QDialog::reject();
}

void Dialog_upgradeFirmware::UpgradeFirmwareThread(VLThread, void* param) {
    auto* dialog = static_cast<Dialog_upgradeFirmware*>(param);
    int status = sane_vlsane_io_control(dialog->device_, VLSANE_IO_CTRL_UPGRADE_FIRMWARE,
                                        const_cast<char*>(dialog->path_.c_str()), nullptr);
    if (status == VLSANE_STATUS_GOOD) dialog->result_ = 0;
    emit dialog->finish();
}
