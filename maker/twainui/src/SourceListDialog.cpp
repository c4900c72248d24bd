/*
 * Builds the source list dialog, together with two helpers that need no widget: one maps a code
 * page to a translation catalogue, the other finds the row to preselect. Texts are looked up once,
 * while the constructor runs. From then on the list's current row is the only state: clicks and
 * setCurrentRow change it, the OK button follows it, and chosenRow reads it once the dialog has
 * closed.
 */
#include "SourceListDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTranslator>
#include <QVBoxLayout>

// The catalogues are compiled into this library; a static library needs the explicit reference.
static void initTwainUiCatalogues() {
    // The macro declares an external function, so it cannot be used inside a namespace; this
    // function therefore stands outside the unnamed one below.
    Q_INIT_RESOURCE(twainui_translations);
}

namespace {

constexpr int kChineseCodePage = 936;
constexpr int kEnglishCodePage = 20127;
const char* const kContext = "SourceListDialog";

// The dialog translates through its own catalogue, never through the application's translators:
// installing one there would send every window of the application a language change.
QString translated(const QTranslator* catalogue, const char* source) {
    // A text the catalogue does not hold comes back empty, and the source text is shown instead of
    // a blank.
    const QString text = catalogue ? catalogue->translate(kContext, source) : QString();
    return text.isEmpty() ? QString::fromUtf8(source) : text;
}

} // namespace

QString catalogueForCodePage(int codePage) {
    // The resources must be registered before a caller opens the path returned here.
    initTwainUiCatalogues();
    switch (codePage) {
    case kChineseCodePage:
        return QStringLiteral(":translation/twainui_zh_CN.qm");
    case kEnglishCodePage:
        return QStringLiteral(":translation/twainui_zh_EN.qm");
    default:
        return QString();
    }
}

int preselectedRow(const QStringList& names, const QString& selected) {
    // The comparison respects case, and the first of several equal names wins. An empty list also
    // gives 0, which is no valid row there, so the constructor checks for names first.
    const int row = names.indexOf(selected);
    return row < 0 ? 0 : row;
}

SourceListDialog::SourceListDialog(const QStringList& names, const QString& selected, QWidget* parent,
                                   const QTranslator* catalogue)
    : QDialog(parent), list_(new QListWidget(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(translated(catalogue, QT_TRANSLATE_NOOP("SourceListDialog", "Select Source")));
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
    // The row was set before currentRowChanged was connected, so the first button state is set by
    // hand; an empty list leaves OK disabled.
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
