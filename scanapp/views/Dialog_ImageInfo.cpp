/*
 * Fills a two-level, two-column tree once, in the constructor. Nothing refreshes the rows
 * afterwards, so changed properties need a new dialog.
 */
#include "Dialog_ImageInfo.h"

#include "ui_Dialog_ImageInfo.h"

#include "DialogFlags.h"

#include <QPushButton>

Dialog_ImageInfo::Dialog_ImageInfo(const QStringList& fileNames, const QStringList& fileValues,
                                   const QStringList& imageNames, const QStringList& imageValues,
                                   QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_ImageInfo>()), fileNames_(fileNames),
      fileValues_(fileValues), imageNames_(imageNames), imageValues_(imageValues) {
    ui->setupUi(this);
    resize(600, 400);
    setWindowFlags(kCloseOnlyDialogFlags);
    ui->treeWidget->header()->resizeSections(QHeaderView::ResizeToContents);
    ui->treeWidget->setColumnCount(2);
    ui->treeWidget->setColumnWidth(0, 180);
    ui->treeWidget->setAlternatingRowColors(true);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("ok"));
    addRows(tr("File"), fileNames_, fileValues_);
    addRows(tr("Image"), imageNames_, imageValues_);
    // Comes after both addRows calls, because it opens only the items that exist at that moment.
    ui->treeWidget->expandAll();
}

Dialog_ImageInfo::~Dialog_ImageInfo() = default;

// The values list is taken by value, so padding and trimming leave the member lists as they were
// passed in. With 3 names and 1 value, two "None" entries are added.
void Dialog_ImageInfo::addRows(const QString& title, const QStringList& names, QStringList values) {
    auto* top = new QTreeWidgetItem(ui->treeWidget, QStringList{title});
    ui->treeWidget->addTopLevelItem(top);
    while (values.size() > names.size())
        values.removeLast();
    while (values.size() < names.size())
        values.append(tr("None"));
    // The rows start without a parent and go over in one call; top then owns them.
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < names.size(); ++i)
        rows.append(new QTreeWidgetItem(QStringList{names.at(i), values.at(i)}));
    top->addChildren(rows);
}
