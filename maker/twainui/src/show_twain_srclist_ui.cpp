/*
 * Checks the call, turns the identities into names, runs the dialog over them and maps the chosen
 * row back to an identity. The row number is the only link between the two, so the names keep the
 * order of the sources, one for each, duplicates included.
 */
#include "VLTwainUI.h"

#include "SourceListDialog.h"

#include <lang.h>

#include <QApplication>
#include <QThread>
#include <QTranslator>

namespace {

constexpr int kInvalidArgument = -1;

// Stops at the terminator or at the end of the field, whichever comes first, as a name may fill
// the field without a terminator.
QString productName(const TW_IDENTITY& identity) {
    std::size_t length = 0;
    while (length < sizeof(identity.ProductName) && identity.ProductName[length] != '\0')
        ++length;
    return QString::fromUtf8(identity.ProductName, static_cast<int>(length));
}

} // namespace

extern "C" VLTWAINUI_API int show_twain_srclist_ui(const TW_IDENTITY* sources, int count,
                                                   const char* selectedName,
                                                   VLWindow* /*owner: no widget of its own*/,
                                                   TW_IDENTITY* choice) {
    // A null array is accepted with a count of 0; the dialog then opens with an empty list.
    if (!choice || count < 0 || (count > 0 && !sources)) return kInvalidArgument;
    // No exception may cross the C interface into the caller.
    try {
        // A dialog needs the application object and its thread.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
            QThread::currentThread() != QCoreApplication::instance()->thread())
            return kTwainUiCannotRun;
        QStringList names;
        for (int index = 0; index < count; ++index)
            names << productName(sources[index]);
        // The program's language, as it told the language library once its catalogues were in.
        QTranslator catalogue;
        const QString catalogueFile = catalogueForCodePage(lang_get_code_page());
        const bool translated = !catalogueFile.isEmpty() && catalogue.load(catalogueFile);
        SourceListDialog dialog(names, QString::fromUtf8(selectedName ? selectedName : ""),
                                QApplication::activeWindow(), translated ? &catalogue : nullptr);
        if (dialog.exec() != QDialog::Accepted) return 0;
        const int row = dialog.chosenRow();
        // With no current row (-1) the choice stays untouched.
        if (row >= 0 && row < count) *choice = sources[row];
        return 0;
    } catch (...) {
        return kTwainUiCannotRun;
    }
}
