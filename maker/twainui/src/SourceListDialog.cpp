#include "SourceListDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

int preselectedRow(const QStringList& names, const QString& selected) {
    const int row = names.indexOf(selected);
    return row < 0 ? 0 : row;
}

SourceListDialog::SourceListDialog(const QStringList& names, const QString& selected, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(tr("Select Source"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    list_->addItems(names);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    if (!names.isEmpty()) list_->setCurrentRow(preselectedRow(names, selected));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons_);

    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(list_, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    updateButtons();
}

int SourceListDialog::chosenRow() const {
    return list_->currentRow();
}

void SourceListDialog::setCurrentRow(int row) {
    list_->setCurrentRow(row);
}

QStringList SourceListDialog::shownNames() const {
    QStringList names;
    for (int row = 0; row < list_->count(); ++row)
        names << list_->item(row)->text();
    return names;
}

void SourceListDialog::updateButtons() {
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(list_->currentRow() >= 0);
}
