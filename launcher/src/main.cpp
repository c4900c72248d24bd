// VLUpgradeApp: the installer launcher.
#include "UpgradeAppMain.h"

#include <QuietTerminal.h>
#include <runtime_folder.h>

int main(int argc, char** argv) {
    // Both preparations run before UpgradeAppMain, which may create a Qt application object.
    vl::ensureRuntimeFolder();
    vl::keepKnownQtNoiseFromTheTerminal();
    return vlupgrade::UpgradeAppMain(argc, argv);
}
