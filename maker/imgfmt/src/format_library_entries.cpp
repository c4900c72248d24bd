// The one export of each format library beside libVLImgFmt.so (built into each with its own
// VLIMGFMT_FORMAT_LIBRARY): its table, for format_libraries_loaded.cpp.
#include "format_libraries.h"

#define VLIMGFMT_EXPORT extern "C" __attribute__((visibility("default")))

#if VLIMGFMT_FORMAT_LIBRARY == 1
VLIMGFMT_EXPORT const void* VLImgFmtOfd_Library(void) {
    return &vl::imgfmt::ofdLibraryTable();
}
#elif VLIMGFMT_FORMAT_LIBRARY == 2
VLIMGFMT_EXPORT const void* VLImgFmtPdfWriting_Library(void) {
    return &vl::imgfmt::pdfWritingLibraryTable();
}
#else
#error "VLIMGFMT_FORMAT_LIBRARY names the library: 1 for OFD, 2 for PDF writing"
#endif
