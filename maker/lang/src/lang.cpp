/*
 * Holds one code page for the whole process in an atomic, so calls from several threads need no
 * lock.
 */
#include "lang.h"

#include <atomic>

namespace {

std::atomic<int> recordedCodePage{0};

} // namespace

extern "C" LANG_API int lang_initialize(int /*flags*/) {
    recordedCodePage.store(0);
    return 0;
}

extern "C" LANG_API int lang_set_code_page(int codePage) {
    recordedCodePage.store(codePage);
    return 0;
}

extern "C" LANG_API int lang_get_code_page(void) {
    return recordedCodePage.load();
}
