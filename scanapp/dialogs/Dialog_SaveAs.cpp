#include "Dialog_SaveAs.h"

#include "shared/ConfigAccess.h"
#include "shared/DocumentsFolder.h"
#include "DialogFlags.h"
#include "Dialog_WriteSettings.h"
#include "EmbeddedFileDialog.h"
#include "OutputPaths.h"
#include "shared/OutputFormats.h"
#include "shared/SaveParams.h"
#include "UserPrompts.h"
#include "ui_Dialog_SaveAs.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr const char* kSection = "saveAs";
// The chooser's kind for the folder memory: Save and Save As share it.
const QString kSaveFolderKind = QStringLiteral("save");
constexpr int kFirstOcrFilter = 10;

// Whether the compression option applies to the filter's format; the same whether the filter was
// preselected or chosen.
bool isOptionFilter(int index) {
    return outputFormatFlags(index) & kFormatHasOptions;
}

} // namespace

Dialog_SaveAs::Dialog_SaveAs(bool mode, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_SaveAs>()),
      filterCount(mode ? kOutputFormatCount : kOutputFormatCount - 1) {
    ui->setupUi(this);
    setWindowFlags(kCloseOnlyDialogFlags);
    if (!mode) setWindowTitle(tr("Save"));

    const QStringList filters = outputFilters(filterCount);
    embedSaveFileDialog(ui->fileDialog, filters);
    // Documents at first, then the folder of the last save (setDirectory may name another).
    ui->fileDialog->setDirectory(chooserFolder(kSaveFolderKind));
    // The file dialog would ask about the name as typed, before the suffix is added: the question
    // about the final name is asked on accepting.
    ui->fileDialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    connect(ui->fileDialog, &QFileDialog::accepted, this, &Dialog_SaveAs::on_dialog_accepted);
    connect(ui->fileDialog, &QFileDialog::rejected, this, &QWidget::close);
    connect(ui->fileDialog, &QFileDialog::filterSelected, this, &Dialog_SaveAs::on_filterSelected);

    // A recognition filter chosen last comes back as the first one (OCR->PDF).
    filterIndex = std::clamp(getCfgInt(kSection, "suffix", 0), 0, kFirstOcrFilter);
    ui->fileDialog->selectNameFilter(filters.at(filterIndex));
    ui->btn_option->setEnabled(isOptionFilter(filterIndex));
    ui->cbox_subFolder->setChecked(getCfgBool(kSection, "subFolderByTime", false));
    ui->label_ocrType->hide();
    ui->comboBox_ocrType->hide();
}

Dialog_SaveAs::~Dialog_SaveAs() = default;

QFileDialog* Dialog_SaveAs::fileDialog() const {
    return ui->fileDialog;
}

void Dialog_SaveAs::setDirectory(const QString& folder) {
    ui->fileDialog->setDirectory(folder);
}

QString Dialog_SaveAs::getSavePath() const {
    return savePath;
}

bool Dialog_SaveAs::isOcr() const {
    return outputFormatFlags(filterIndex) & kFormatOcr;
}

bool Dialog_SaveAs::replacesExisting() const {
    return replaceAgreed;
}

int Dialog_SaveAs::getJpegQuality() const {
    return readSaveParams().jpegQuality;
}

int Dialog_SaveAs::getTiffCompBW() const {
    return readSaveParams().tiffCompBW;
}

int Dialog_SaveAs::getTiffCompClr() const {
    return readSaveParams().tiffCompClr;
}

int Dialog_SaveAs::getTiffQuality() const {
    return readSaveParams().tiffQuality;
}

void Dialog_SaveAs::on_filterSelected(const QString& filter) {
    filterIndex = outputFilterIndex(filter, filterCount);
    ui->btn_option->setEnabled(isOptionFilter(filterIndex));
}

void Dialog_SaveAs::on_btn_option_clicked() {
    Dialog_WriteSettings settings(filterIndex, this);
    settings.exec();
}

void Dialog_SaveAs::on_dialog_accepted() {
    // Return may reach both the name edit and the default button: the first acceptance counts.
    if (done) return;
    const OutputFormat* format = outputFormatAt(filterIndex);
    const QString suffix = format ? format->suffix : QString();
    const QStringList chosen = ui->fileDialog->selectedFiles();
    QString folderToCreate;
    const QString path = saveAsTargetPath(chosen.isEmpty() ? QString() : chosen.first(), suffix,
                                          ui->cbox_subFolder->isChecked(), now(), &folderToCreate);
    if (path.isEmpty()) {
        // No folder: the file dialog closed itself on accepting; it stays for another choice.
        ui->fileDialog->setVisible(true);
        return;
    }
    // The question names the file as it will be written, suffix included; No leaves the choice open.
    const bool exists = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    if (exists) {
        ui->fileDialog->setVisible(true); // the choice stays in view behind the question
        if (!userPrompts().askYesNo(
                this, QMessageBox::Question, tr("Question"),
                tr("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(path)),
                YesEffect::Destroys))
            return;
    }
    replaceAgreed = exists;
    if (!folderToCreate.isEmpty()) QDir().mkpath(folderToCreate);
    savePath = path;
    rememberChooserFolder(kSaveFolderKind, QFileInfo(chosen.first()).absolutePath());
    setCfgInt(kSection, "suffix", filterIndex);
    setCfgBool(kSection, "subFolderByTime", ui->cbox_subFolder->isChecked());
    done = true;
    accept();
}
