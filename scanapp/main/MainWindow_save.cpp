// Saving the shown page: in place for a file outside the cache folder, back into its cache file with
// auto-save.
#include "MainWindow.h"

#include "Widget_StatusBar.h"
#include "ui_MainWindow.h"

void MainWindow::on_act_save_triggered() {
    saveShownPage();
}

bool MainWindow::saveShownPage() {
    return false;
}
