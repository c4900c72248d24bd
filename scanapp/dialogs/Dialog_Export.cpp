/*
 * Combines an embedded file dialog with format and page-range options and turns the user's
 * acceptance into an export target. The constructor restores the last choices from the settings;
 * from then on filterIndex ties the chosen filter to the suffix, the enabled options and the OCR
 * flag. on_dialog_accepted settles the path, name and page list and stores the choices, so the
 * getters for those three and exportJob give a full result only after acceptance.
 */
#include "Dialog_Export.h"

#include "shared/ConfigAccess.h"
#include "DialogFlags.h"
#include "Dialog_WriteSettings.h"
#include "OutputPaths.h"
#include "PageRange.h"
#include "shared/DocumentsFolder.h"
#include "shared/OutputFormats.h"
#include "shared/SaveParams.h"
#include "ui_Dialog_Export.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QRegularExpressionValidator>

namespace {

constexpr const char* kSection = "export";
const QString kExportFolderKind = QStringLiteral("export");

} // namespace

Dialog_Export::Dialog_Export(int itemCount, const std::vector<int>& selectedItems, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_Export>()),
      rangeGroup(std::make_unique<QButtonGroup>()), itemCount(itemCount), selectedItems(selectedItems) {
    ui->setupUi(this);
    setWindowFlags(kCloseOnlyDialogFlags);

    const QStringList filters = outputFilters(kOutputFormatCount);
    embedSaveFileDialog(ui->fileDialog, filters);
    ui->fileDialog->setDirectory(chooserFolder(kExportFolderKind));
    // The file dialog would ask about the base name as typed; the main window asks once about the
    // files the export really writes.
    ui->fileDialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    connect(ui->fileDialog, &QFileDialog::accepted, this, &Dialog_Export::on_dialog_accepted);
    connect(ui->fileDialog, &QFileDialog::rejected, this, &QWidget::close);
    connect(ui->fileDialog, &QFileDialog::filterSelected, this, &Dialog_Export::on_filterSelected);
    attachFileDialog(this, ui->fileDialog);

    // The button ids are the PageRangeKind values, so checkedId can be cast straight back on
    // acceptance.
    rangeGroup->addButton(ui->radio_chosenPages, static_cast<int>(PageRangeKind::Chosen));
    rangeGroup->addButton(ui->radio_allPages, static_cast<int>(PageRangeKind::All));
    rangeGroup->addButton(ui->radio_nominatedPages, static_cast<int>(PageRangeKind::Nominated));
    // Limits the characters only: 5-- can still be typed, and isNominatedPagesValid judges the
    // text against the item count.
    ui->lineEdit_nominatePages->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9,-]+$")), ui->lineEdit_nominatePages));

    filterIndex = getCfgInt(kSection, "suffix", 0);
    // A stored number that has no format falls back to the first filter. The code below needs
    // this, as it indexes the filter list and dereferences the format without a further test.
    if (!outputFormatAt(filterIndex)) filterIndex = 0;
    ui->fileDialog->selectNameFilter(filters.at(filterIndex));
    // Selecting a filter from code does not emit filterSelected, so the suffix and the enabled
    // states are set by hand here.
    saveSuffix = outputFormatAt(filterIndex)->suffix;
    const int flags = outputFormatFlags(filterIndex);
    ui->check_saveAsMulti->setEnabled(flags & kFormatMultiPage);
    ui->check_saveAsMulti->setChecked(getCfgBool(kSection, "saveAsMulti", false));
    ui->btn_option->setEnabled(flags & kFormatHasOptions);

    // A stored value other than Chosen or All opens as nominated pages; with nothing stored, the
    // default 0 selects the chosen pages.
    const int exportType = getCfgInt(kSection, "exportType", 0);
    if (exportType == static_cast<int>(PageRangeKind::Chosen) ||
        exportType == static_cast<int>(PageRangeKind::All)) {
        (exportType == 0 ? ui->radio_chosenPages : ui->radio_allPages)->setChecked(true);
        ui->lab_nominatePages->setEnabled(false);
        ui->lineEdit_nominatePages->setEnabled(false);
        ui->lab_warning->hide();
    } else {
        ui->radio_nominatedPages->setChecked(true);
        ui->lab_nominatePages->setEnabled(true);
        ui->lineEdit_nominatePages->setEnabled(true);
        showRangeWarning();
    }
    ui->label_ocrType->hide();
    ui->comboBox_ocrType->hide();
}

// Defined here, where the generated form class is complete, because unique_ptr needs the full type
// to delete it.
Dialog_Export::~Dialog_Export() = default;

QFileDialog* Dialog_Export::embeddedFileDialog() const {
    return ui->fileDialog;
}

QString Dialog_Export::getSavePath() const {
    return savePath;
}

QString Dialog_Export::getSaveName() const {
    return saveName;
}

QString Dialog_Export::getSaveSuffix() const {
    return saveSuffix;
}

bool Dialog_Export::isSaveAsMulti() const {
    return ui->check_saveAsMulti->isChecked();
}

bool Dialog_Export::isOcr() const {
    return outputFormatFlags(filterIndex) & kFormatOcr;
}

std::vector<int> Dialog_Export::getPageList() const {
    return pageList;
}

// Read from the save parameters at each call, not kept from when the dialog opened; the TIFF
// getters below work the same way.
int Dialog_Export::getJpegQuality() const {
    return readSaveParams().jpegQuality;
}

int Dialog_Export::getTiffCompBW() const {
    return readSaveParams().tiffCompBW;
}

int Dialog_Export::getTiffCompClr() const {
    return readSaveParams().tiffCompClr;
}

int Dialog_Export::getTiffQuality() const {
    return readSaveParams().tiffQuality;
}

// The page list is not part of the job; getPageList gives it separately.
ExportJob Dialog_Export::exportJob(const QStringList& files) const {
    ExportJob job;
    job.savePath = getSavePath();
    job.saveName = getSaveName();
    job.suffix = getSaveSuffix();
    job.saveAsMulti = isSaveAsMulti();
    job.params = readSaveParams();
    job.ocr = isOcr();
    job.files = files;
    return job;
}

// Warns without blocking: acceptance does not look at the label, and the typed text goes to
// buildPageList as it is.
void Dialog_Export::showRangeWarning() {
    ui->lab_warning->setText(tr("Input is not valid.\nPage range will be 'Chosen Pages'."));
    ui->lab_warning->setVisible(!isNominatedPagesValid(ui->lineEdit_nominatePages->text(), itemCount));
}

void Dialog_Export::on_radio_nominatedPages_toggled(bool checked) {
    ui->lab_nominatePages->setEnabled(checked);
    ui->lineEdit_nominatePages->setEnabled(checked);
    if (checked)
        showRangeWarning();
    else
        ui->lab_warning->hide();
}

void Dialog_Export::on_lineEdit_nominatePages_textChanged(const QString&) {
    showRangeWarning();
}

void Dialog_Export::on_filterSelected(const QString& filter) {
    filterIndex = outputFilterIndex(filter, kOutputFormatCount);
    const int flags = outputFormatFlags(filterIndex);
    ui->check_saveAsMulti->setEnabled(flags & kFormatMultiPage);
    // The tick is removed, not just disabled, because isSaveAsMulti reads it either way and would
    // carry the earlier format's choice over.
    if (!(flags & kFormatMultiPage)) ui->check_saveAsMulti->setChecked(false);
    ui->btn_option->setEnabled(flags & kFormatHasOptions);
    const OutputFormat* format = outputFormatAt(filterIndex);
    saveSuffix = format ? format->suffix : QString();
}

void Dialog_Export::on_btn_option_clicked() {
    Dialog_WriteSettings settings(filterIndex, this);
    settings.exec();
}

void Dialog_Export::on_file_dialog_textChanged(const QString& text) {
    // sender is set only while a signal is being delivered, so this slot has to be reached through
    // a connection for the name edit to be recognised.
    handleTextChanged(text, sender() == nameEdit, saveSuffix);
}

void Dialog_Export::on_file_dialog_returnPressed() {
    handleReturnPressed();
}

void Dialog_Export::on_dialog_accepted() {
    // Return may reach both the name edit and the default button: the first acceptance counts.
    if (done) return;
    const QStringList chosen = ui->fileDialog->selectedFiles();
    const ExportTarget target = exportTargetFrom(chosen.isEmpty() ? QString() : chosen.first(), saveSuffix);
    if (target.folder.isEmpty()) {
        // No folder: the file dialog closed itself on accepting; it stays for another choice.
        ui->fileDialog->setVisible(true);
        return;
    }
    savePath = target.folder;
    saveName = target.name;
    rememberChooserFolder(kExportFolderKind, QFileInfo(chosen.first()).absolutePath());
    // With no button checked checkedId is -1, which becomes kind 0 here.
    const auto kind = static_cast<PageRangeKind>(std::max(0, rangeGroup->checkedId()));
    pageList = buildPageList(kind, ui->lineEdit_nominatePages->text(), itemCount, selectedItems);
    // Stored only now, so a cancelled dialog leaves the last choices as they were.
    setCfgInt(kSection, "suffix", filterIndex);
    setCfgInt(kSection, "exportType", static_cast<int>(kind));
    setCfgBool(kSection, "saveAsMulti", ui->check_saveAsMulti->isChecked());
    // Set before accept, so that a further acceptance arriving from then on returns at once.
    done = true;
    accept();
}
