/*
 * Turns the clicks on two groups of radio buttons into the numbers rotateType and pageType, which
 * the owner reads after the dialog has run.
 */
#include "Dialog_MultiRotate.h"

#include "ui_Dialog_MultiRotate.h"

#include "DialogFlags.h"

#include <QButtonGroup>
#include <QPushButton>

Dialog_MultiRotate::Dialog_MultiRotate(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_MultiRotate>()) {
    ui->setupUi(this);
    setWindowFlags(kCloseOnlyDialogFlags);

    // The ids given here are the result values themselves, so they have to keep to the meanings
    // listed in the header.
    rotationGroup = new QButtonGroup(this);
    rotationGroup->addButton(ui->rbtn_clockwise, 0);
    rotationGroup->addButton(ui->rbtn_180degree, 1);
    rotationGroup->addButton(ui->rbtn_anticlockwise, 2);
    pageGroup = new QButtonGroup(this);
    pageGroup->addButton(ui->rbtn_currPage, 0);
    pageGroup->addButton(ui->rbtn_selectedPage, 1);
    pageGroup->addButton(ui->rbtn_oddPage, 2);
    pageGroup->addButton(ui->rbtn_evenPage, 3);
    pageGroup->addButton(ui->rbtn_allPage, 4);
    // idClicked comes from a user's click and not from setChecked, so ticking a button in code
    // would leave the result unchanged.
    connect(rotationGroup, &QButtonGroup::idClicked, this, &Dialog_MultiRotate::on_rotation_rbtn_clicked);
    connect(pageGroup, &QButtonGroup::idClicked, this, &Dialog_MultiRotate::on_page_rbtn_clicked);

    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("ok"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("cancel"));
}

Dialog_MultiRotate::~Dialog_MultiRotate() = default;

void Dialog_MultiRotate::on_rotation_rbtn_clicked(int id) {
    rotateType = id;
}

void Dialog_MultiRotate::on_page_rbtn_clicked(int id) {
    pageType = id;
}
