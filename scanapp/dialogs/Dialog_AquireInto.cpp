/*
 * Edits the settings of a batch scan and manages the named schemes they are stored under. A scheme
 * travels through loadScheme and showScheme into the controls, and back through schemeFromForm,
 * which serves both saveScheme and getParam. The controls are therefore the working state: edits
 * count for the scan at once, but reach a scheme only when it is saved. Filling controls from code
 * fires the same change slots as the user does, so the order of the setters matters.
 */
#include "Dialog_AquireInto.h"

#include "shared/ConfigAccess.h"
#include "DialogFlags.h"
#include "Dialog_Input.h"
#include "Dialog_WriteSettings.h"
#include "EmbeddedFileDialog.h"
#include "shared/OutputFormats.h"
#include "shared/SaveParams.h"
#include "shared/SchemeList.h"
#include "shared/SchemeSelection.h"
#include "UserPrompts.h"
#include "ui_Dialog_AquireInto.h"

namespace {

// The default scheme goes into the box before any other name. Tests for a row above this one rely
// on that to pass over both the default row and the -1 that findText gives for an unknown name.
constexpr int kDefaultSchemeItem = 0;

// Whether the compression option applies to the format, whether it was stored or chosen.
bool isOptionFormat(int format) {
    return batchFormatFlags(format) & kFormatHasOptions;
}

bool isMultiPageFormat(int format) {
    return batchFormatFlags(format) & kFormatMultiPage;
}

} // namespace

Dialog_AquireInto::Dialog_AquireInto(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_AquireInto>()) {
    ui->setupUi(this);
    setWindowFlags(kCloseOnlyDialogFlags);
    limitToFileNameCharacters(ui->lineEdit_fileName);
    // Filled before loadScheme, which selects a format by row. The row number is also the format
    // number given to batchFormatFlags and kept in the scheme, so the two orders must agree.
    ui->cbox_format->addItems(outputFilters(kBatchFormatCount));

    ui->comboBox_cfgScheme->addItem(defaultSchemeName());
    const QStringList entries = storedSchemeEntries();
    const QString current = openingSchemeName();
    if (entries.contains(QString())) {
        ui->comboBox_cfgScheme->setCurrentIndex(kDefaultSchemeItem);
    } else {
        ui->comboBox_cfgScheme->addItems(entries);
        const int at = ui->comboBox_cfgScheme->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0) ui->comboBox_cfgScheme->setCurrentIndex(at);
    }
    // Loaded by name in every case: selecting the row that is already current emits no signal, so
    // the slot can't be relied on to do it.
    loadScheme(current);

    // A setter that leaves a control's value as it was emits nothing, so the change slots may not
    // have run while the scheme was shown. The dependent states are set here once, by the same
    // rules the slots use.
    updateExample();
    const int format = ui->cbox_format->currentIndex();
    ui->btn_option->setEnabled(isOptionFormat(format));
    ui->cbtn_multiFile->setEnabled(isMultiPageFormat(format));
    ui->radio_multiAll->setEnabled(ui->cbtn_multiFile->isChecked());
    ui->radio_multiCustom->setEnabled(ui->cbtn_multiFile->isChecked());
    ui->spinBox_multiPages->setEnabled(ui->cbtn_multiFile->isChecked() && ui->radio_multiCustom->isChecked());
    ui->pushButton_okAndScan->setEnabled(!ui->lineEdit_directory->text().isEmpty());
}

Dialog_AquireInto::~Dialog_AquireInto() = default;

AquireIntoParam Dialog_AquireInto::getParam() const {
    return aquireIntoParamFrom(schemeFromForm(), readSaveParams());
}

void Dialog_AquireInto::setCurrentScheme(const QString& name) {
    const int at = ui->comboBox_cfgScheme->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at < 0) return;
    ui->comboBox_cfgScheme->setCurrentIndex(at);
    loadScheme(name);
    setCurrentSchemeName(name);
    // Writes what the controls hold, so the load has to come first; otherwise the settings of the
    // scheme shown before would be stored under this name.
    saveScheme(name);
}

void Dialog_AquireInto::loadScheme(const QString& name) {
    showScheme(readAquireIntoScheme(name));
}

void Dialog_AquireInto::saveScheme(const QString& name) const {
    writeAquireIntoScheme(name, schemeFromForm());
}

void Dialog_AquireInto::showScheme(const AquireIntoScheme& scheme) {
    ui->lineEdit_directory->setText(scheme.aquireIntoPath);
    ui->cbtn_subFolder->setChecked(scheme.subFolderByTime);
    ui->cbtn_subFolderByBlank->setChecked(scheme.subFolderByBlank);
    ui->cbtn_subFolderByColor->setChecked(scheme.subFolderByColor);
    ui->lineEdit_fileName->setText(scheme.namePrefix);
    ui->spin_index->setValue(scheme.startIndex);
    ui->cbox_digit->setCurrentIndex(scheme.digitIndex);
    ui->cbox_evenOdd->setCurrentIndex(scheme.evenOdd);
    // The format goes before the multi-file tick: its change slot may clear that tick, and the
    // next line then sets the stored value. The other way round, a scheme with a recognition
    // format and several pages per file would lose its tick.
    ui->cbox_format->setCurrentIndex(scheme.format);
    ui->cbtn_multiFile->setChecked(scheme.multiFile);
    (scheme.multiCustom ? ui->radio_multiCustom : ui->radio_multiAll)->setChecked(true);
    ui->spinBox_multiPages->setValue(scheme.multiPages);
}

AquireIntoScheme Dialog_AquireInto::schemeFromForm() const {
    AquireIntoScheme scheme;
    scheme.aquireIntoPath = ui->lineEdit_directory->text();
    scheme.namePrefix = ui->lineEdit_fileName->text();
    scheme.subFolderByTime = ui->cbtn_subFolder->isChecked();
    scheme.subFolderByBlank = ui->cbtn_subFolderByBlank->isChecked();
    scheme.subFolderByColor = ui->cbtn_subFolderByColor->isChecked();
    scheme.startIndex = ui->spin_index->value();
    scheme.digitIndex = ui->cbox_digit->currentIndex();
    scheme.evenOdd = ui->cbox_evenOdd->currentIndex();
    scheme.format = ui->cbox_format->currentIndex();
    scheme.multiFile = ui->cbtn_multiFile->isChecked();
    scheme.multiCustom = !ui->radio_multiAll->isChecked();
    scheme.multiPages = ui->spinBox_multiPages->value();
    return scheme;
}

void Dialog_AquireInto::updateExample() {
    // Row 0 of the digit box means one digit. With row 3, the prefix scan and start index 7 the
    // example reads 'scan0007'; the width is a minimum, so 12345 would show all five digits.
    const int digits = ui->cbox_digit->currentIndex() + 1;
    //: %1 is the file-name prefix, %2 the padded start index
    ui->lab_digitExp->setText(tr("e.g. '%1%2'")
                                  .arg(ui->lineEdit_fileName->text())
                                  .arg(ui->spin_index->value(), digits, 10, QLatin1Char('0')));
}

// Runs when code changes the row as well, so the handlers below that add or remove schemes also
// load through it. It does not make the scheme the stored current one; that takes
// setCurrentSchemeName.
void Dialog_AquireInto::on_comboBox_cfgScheme_currentTextChanged(const QString& text) {
    const bool named = ui->comboBox_cfgScheme->currentIndex() != kDefaultSchemeItem;
    ui->pbtn_changeName->setEnabled(named);
    ui->pbtn_delete->setEnabled(named);
    ui->pushButton_save->setEnabled(named);
    loadScheme(text);
}

void Dialog_AquireInto::on_cbox_format_currentIndexChanged(int index) {
    ui->cbtn_multiFile->setEnabled(isMultiPageFormat(index));
    // A recognition format starts as one file per page, though it may hold several.
    if (!isMultiPageFormat(index) || (batchFormatFlags(index) & kFormatOcr))
        ui->cbtn_multiFile->setChecked(false);
    ui->btn_option->setEnabled(isOptionFormat(index));
}

void Dialog_AquireInto::on_cbtn_multiFile_toggled(bool checked) {
    ui->radio_multiAll->setEnabled(checked);
    ui->radio_multiCustom->setEnabled(checked);
    // The page count needs both the multi-file tick and the custom choice, so the slot of each
    // control also tests the other.
    ui->spinBox_multiPages->setEnabled(checked && ui->radio_multiCustom->isChecked());
}

void Dialog_AquireInto::on_radio_multiCustom_toggled(bool checked) {
    ui->spinBox_multiPages->setEnabled(checked && ui->cbtn_multiFile->isChecked());
}

void Dialog_AquireInto::on_lineEdit_directory_textChanged(const QString& text) {
    ui->pushButton_okAndScan->setEnabled(!text.isEmpty());
}

void Dialog_AquireInto::on_lineEdit_fileName_textChanged(const QString&) {
    updateExample();
}

void Dialog_AquireInto::on_spin_index_valueChanged(int) {
    updateExample();
}

void Dialog_AquireInto::on_cbox_digit_currentIndexChanged(int) {
    updateExample();
}

void Dialog_AquireInto::on_btn_directory_clicked() {
    QString folder = userPrompts().existingFolder(this, tr("Browse directory"), QString());
    if (folder.isEmpty()) return;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    ui->lineEdit_directory->setText(standardiseFileName(folder));
}

void Dialog_AquireInto::on_btn_option_clicked() {
    Dialog_WriteSettings settings(ui->cbox_format->currentIndex(), this);
    settings.exec();
}

// The name is filled in before the checks, so the caller may use it only after true. When
// renaming, an unchanged name is refused because the box already holds it. Blanks are ignored only
// in the test for empty text and stay in the name.
bool Dialog_AquireInto::askNewSchemeName(const QString& proposed, bool newScheme, QString* name) {
    Dialog_Input input;
    if (newScheme) input.setForNewScheme();
    input.setText(proposed);
    if (input.exec() != QDialog::Accepted) return false;
    *name = input.getText();
    if (name->trimmed().isEmpty()) {
        userPrompts().inform(this, QMessageBox::Information, tr("tips"), tr("The content can not be empty"));
        return false;
    }
    if (ui->comboBox_cfgScheme->findText(*name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
        userPrompts().inform(this, QMessageBox::Information, tr("tips"),
                             tr("The configuration scheme already exists"));
        return false;
    }
    if (isRefusedSchemeName(*name)) {
        userPrompts().inform(this, QMessageBox::Information, tr("tips"),
                             tr("This name can not be used for a configuration scheme"));
        return false;
    }
    return true;
}

QString Dialog_AquireInto::freeSchemeName() const {
    // The first of "scheme 1", "scheme 2", ... that names no scheme, listed or stored, and that the
    // dialog would accept; there are only so many schemes, so one is always free.
    const QStringList stored = storedSchemeEntries();
    for (int number = 1;; ++number) {
        //: the name offered for a new batch-scan scheme; %1 counts 1, 2, ...
        const QString name = tr("scheme %1").arg(number);
        // Stored names are checked besides the listed ones, as the constructor can leave stored
        // entries out of the box. With scheme 1 listed and scheme 2 only stored, scheme 3 is
        // offered.
        if (ui->comboBox_cfgScheme->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0 &&
            !stored.contains(name) && !isRefusedSchemeName(name))
            return name;
    }
}

void Dialog_AquireInto::on_pbtn_foundScheme_clicked() {
    QString name;
    if (!askNewSchemeName(freeSchemeName(), true, &name)) return;
    ui->comboBox_cfgScheme->addItem(name);
    appendSchemeName(name);
    // The new scheme starts with the values now in the form. They must be saved before the load
    // and before the row is selected, as both read the scheme back.
    saveScheme(name);
    loadScheme(name);
    ui->comboBox_cfgScheme->setCurrentIndex(ui->comboBox_cfgScheme->count() - 1);
    emit reloadAcquireIntoCfg();
}

void Dialog_AquireInto::on_pbtn_changeName_clicked() {
    const QString oldName = ui->comboBox_cfgScheme->currentText();
    QString name;
    if (!askNewSchemeName(oldName, false, &name)) return;
    const int at = ui->comboBox_cfgScheme->findText(oldName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at > kDefaultSchemeItem) {
        ui->comboBox_cfgScheme->setItemText(at, name);
        ui->comboBox_cfgScheme->setCurrentIndex(at);
    }
    renameScheme(oldName, name);
    // Changing the text of the current row can already fire the load slot, before the scheme is
    // stored under its new name. Loading again after renameScheme shows the scheme's own values.
    loadScheme(name);
    emit reloadAcquireIntoCfg();
}

void Dialog_AquireInto::on_pbtn_delete_clicked() {
    // The name is taken before the row goes, because removeItem can move the selection and
    // currentText would then name another scheme.
    const QString name = ui->comboBox_cfgScheme->currentText();
    const int at = ui->comboBox_cfgScheme->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at > kDefaultSchemeItem) ui->comboBox_cfgScheme->removeItem(at);
    removeSchemeName(name);
    removeSchemeSection(name);
    ui->comboBox_cfgScheme->setCurrentIndex(kDefaultSchemeItem);
    setCurrentSchemeName(defaultSchemeName());
    loadScheme(defaultSchemeName());
    emit reloadAcquireIntoCfg();
}

void Dialog_AquireInto::on_pbtn_deleteAll_clicked() {
    ui->comboBox_cfgScheme->clear();
    ui->comboBox_cfgScheme->addItem(defaultSchemeName());
    clearSchemes();
    ui->comboBox_cfgScheme->setCurrentIndex(kDefaultSchemeItem);
    setCurrentSchemeName(defaultSchemeName());
    loadScheme(defaultSchemeName());
    emit reloadAcquireIntoCfg();
}

// Changes the form only: the selected scheme keeps its stored values until it is saved.
void Dialog_AquireInto::on_pbtn_restore_clicked() {
    loadScheme(QString());
}

void Dialog_AquireInto::on_pushButton_save_clicked() {
    if (ui->comboBox_cfgScheme->currentIndex() == kDefaultSchemeItem) return;
    saveScheme(ui->comboBox_cfgScheme->currentText());
}

// The default scheme is saved here because the save button passes it over. For a named scheme
// saveScheme does not run, but unsaved edits still reach the scan through getParam.
void Dialog_AquireInto::on_pushButton_okAndScan_clicked() {
    const QString name = ui->comboBox_cfgScheme->currentText();
    if (ui->comboBox_cfgScheme->currentIndex() != kDefaultSchemeItem)
        appendSchemeName(name);
    else
        saveScheme(name);
    setCurrentSchemeName(name);
    emit reloadAcquireIntoCfg();
    accept();
}

void Dialog_AquireInto::on_pushButton_Cancel_clicked() {
    reject();
}
