// Work VLBase does when it is loaded into a process and when it is unloaded.
#include "info_logger.h"

namespace {

__attribute__((constructor)) void openLibraryServices() {
    vl::base::infoLogger().openAtLoad();
}

__attribute__((destructor)) void closeLibraryServices() {
    vl::base::infoLogger().closeAtUnload();
}

} // namespace
