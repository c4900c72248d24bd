// VLUpgradeApp: the installer launcher.
#include "UpgradeAppMain.h"

int main(int argc, char** argv) {
    return vlupgrade::UpgradeAppMain(argc, argv);
}
