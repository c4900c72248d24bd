// Opening through the maker's source-list dialog, with a Qt application in the process.
#include "ClientFixture.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTimer>

namespace {

// Acts on the modal dialog once its exec() runs; records the rows it showed and the current one.
struct DialogScript {
    QStringList shown;
    int preselected = -1;
    int choose = -1; // row to accept, -1 to cancel

    // The zero timer fires only once an event loop runs, and the dialog's own exec() supplies it.
    // Arm the script before the blocking open call, and keep it alive until that call returns,
    // because the lambda works on this object.
    void arm() {
        QTimer::singleShot(0, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* list = dialog->findChild<QListWidget*>();
            ASSERT_NE(list, nullptr);
            for (int row = 0; row < list->count(); ++row)
                shown << list->item(row)->text();
            // Read before setCurrentRow() below, which would replace the dialog's own
            // preselection.
            preselected = list->currentRow();
            if (choose < 0) {
                dialog->reject();
                return;
            }
            list->setCurrentRow(choose);
            dialog->accept();
        });
    }
};

using SelectionDialog = ClientTest;

TEST_F(SelectionDialog, OpensTheChosenSourceWithTheRememberedOnePreselected) {
    addSource("VORLASCAN R700 TWAIN");
    addSource("Other Camera");
    addSource("VORLASCAN R600 TWAIN");
    rememberSource("VORLASCAN R600 TWAIN");
    connect();
    DialogScript script;
    script.choose = 0;
    script.arm();
    VLTwainDS ds = nullptr;
    ASSERT_EQ(VLTwain_OpenSelectedDSEx(dsm_, &ds), 0);
    opened_.push_back(ds);
    // "Other Camera" is left out of the list, so R600, the third source added, sits in row 1, and
    // accepting row 0 opens R700.
    EXPECT_EQ(script.shown, QStringList({"VORLASCAN R700 TWAIN", "VORLASCAN R600 TWAIN"}));
    EXPECT_EQ(script.preselected, 1);
    char name[64];
    ASSERT_EQ(VLTwain_GetDSName(ds, name, sizeof(name)), 0);
    EXPECT_STREQ(name, "VORLASCAN R700 TWAIN");
    char stored[64] = {};
    VLBase_GetProfileString(configFile().c_str(), "twain", "source", "", stored, sizeof(stored));
    // Accepting a row also replaces the remembered source, R600 until now.
    EXPECT_STREQ(stored, "VORLASCAN R700 TWAIN");
}

TEST_F(SelectionDialog, ACancelledDialogOpensNothing) {
    addSource("VORLASCAN R700 TWAIN");
    connect();
    DialogScript script;
    script.arm();
    VLTwainDS ds = nullptr;
    EXPECT_EQ(VLTwain_OpenSelectedDSEx(dsm_, &ds), VLTWAIN_ERR_CANCELUI);
    EXPECT_EQ(ds, nullptr);
    EXPECT_EQ(script.shown.size(), 1);
    EXPECT_EQ(VLTwain_DestroyDSM(dsm_), 0) << "no source is open";
    // The manager is already destroyed, so the fixture's handle to it is cleared.
    dsm_ = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Offscreen, whatever display the program finds.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt chooses its platform plugin while this object is built, so the variable has to be set
    // earlier. The object must also outlive the tests, since widgets need it.
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
