/*
 * Builds the update dialog in code, asks the version binding for the installed version and
 * compares it with the first entry of the list. The result decides both the label's text and
 * whether the upgrade button is shown. Clicking that button stores the offered version and accepts
 * the dialog, after which version() returns it.
 */
#include "Dialog_upgrade.h"

#include "DialogFlags.h"

#include "core/VersionDll.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

// Neither pointer is owned, and both may be null. The list is read again when the button is
// clicked, so its entries must live at least that long.
Dialog_upgrade::Dialog_upgrade(VersionDll* versionBinding, VersionEntry* entries, QWidget* parent)
    : QDialog(parent), binding(versionBinding), list(entries) {
    setObjectName(QStringLiteral("Dialog_upgrade"));
    resize(431, 253);
    auto* column = new QVBoxLayout(this);
    label_detectResult = new QLabel(QStringLiteral("detect result. versionNum:"), this);
    label_detectResult->setObjectName(QStringLiteral("label_detectResult"));
    column->addWidget(label_detectResult);
    auto* row = new QHBoxLayout;
    pbtn_upgrade = new QPushButton(tr("upgrade the latest version"), this);
    pbtn_upgrade->setObjectName(QStringLiteral("pbtn_upgrade"));
    row->addStretch(1);
    row->addWidget(pbtn_upgrade);
    row->addStretch(1);
    column->addLayout(row);
    setWindowTitle(tr("upgrade online"));
    setWindowFlags(kCloseOnlyDialogFlags);
    // Keeps the dialog at the size its content asks for, so it follows the label's text and the
    // hidden button.
    column->setSizeConstraint(QLayout::SetFixedSize);

    std::vector<char> current(64, '\0');
    if (binding)
        binding->GetCurrVersion("Scanner", "Vorla", current.data(),
                                static_cast<unsigned int>(current.size()));
    // Guarantees a terminated string even if the call filled all 64 bytes.
    current.back() = '\0';
    const char* offered = list && list[0].version ? list[0].version : "";
    // Without a binding this stays 0, which counts as up to date: the button is hidden.
    int comparison = 0;
    if (binding) binding->CompareVersion(current.data(), offered, &comparison);
    const QString description = list && list[0].desc ? QString::fromUtf8(list[0].desc) : QString();
    pbtn_upgrade->setVisible(comparison < 0);
    label_detectResult->setText(
        detectText(comparison, QString::fromUtf8(current.data()), QString::fromUtf8(offered), description));
    // Finds on_pbtn_upgrade_clicked through the button's object name, so it has to come after the
    // children are created and named.
    QMetaObject::connectSlotsByName(this);
}

QString Dialog_upgrade::detectText(int comparison, const QString& currentVersion,
                                   const QString& offeredVersion, const QString& description) {
    if (comparison >= 0)
        return tr("The current version is the latest!  The current version number is : ") + currentVersion;
    QString text = tr("Discover the new version : ") + offeredVersion + tr(" ,the current version is : ") +
                   currentVersion;
    if (!description.isEmpty())
        text += QStringLiteral("\n\n") + tr("upgrade contents: \n") + description + QLatin1Char('\n');
    return text;
}

void Dialog_upgrade::on_pbtn_upgrade_clicked() {
    chosenVersion = list && list[0].version ? QString::fromUtf8(list[0].version) : QString();
    accept();
}
