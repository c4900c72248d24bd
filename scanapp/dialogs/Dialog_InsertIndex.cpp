/*
 * Ties four radio buttons to insert positions by using the positions as button group ids, so a
 * click hands over the value to keep. Clicks change only the member id; the configuration is
 * written when OK is pressed, so Cancel leaves the stored choice as it was.
 */
#include "Dialog_InsertIndex.h"

#include "shared/ConfigAccess.h"
#include "DialogFlags.h"
#include "ui_Dialog_InsertIndex.h"

#include <QButtonGroup>
#include <QPushButton>

Dialog_InsertIndex::Dialog_InsertIndex(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_InsertIndex>()),
      group(std::make_unique<QButtonGroup>()) {
    ui->setupUi(this);
    setWindowFlags(kCloseOnlyDialogFlags);
    group->addButton(ui->rbtn_first, kInsertBeforeFirst);
    group->addButton(ui->rbtn_beforeCurr, kInsertBeforeCurrent);
    group->addButton(ui->rbtn_afterCurr, kInsertAfterCurrent);
    group->addButton(ui->rbtn_last, kInsertAfterLast);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("ok"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("cancel"));
    connect(group.get(), &QButtonGroup::idClicked, this, &Dialog_InsertIndex::on_rbtn_clicked);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    id = getCfgInt("insertScan", "insertType", kInsertAfterLast);
    // button() gives null for an id outside the group: a stored 7 checks rbtn_last, and since
    // setChecked does not emit idClicked, id stays 7 until a click.
    QAbstractButton* checked = group->button(id);
    (checked ? checked : ui->rbtn_last)->setChecked(true);
}

Dialog_InsertIndex::~Dialog_InsertIndex() = default;

void Dialog_InsertIndex::on_rbtn_clicked(int clicked) {
    id = clicked;
}

void Dialog_InsertIndex::on_buttonBox_accepted() {
    setCfgInt("insertScan", "insertType", id);
}
