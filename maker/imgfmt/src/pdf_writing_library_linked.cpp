// The PDF writing table where its code is linked in (libVLImgFmtPdfWriting.so itself, the tests).
#include "format_libraries.h"

namespace vl::imgfmt {

const PdfWritingLibrary& pdfWritingLibrary() {
    return pdfWritingLibraryTable();
}

} // namespace vl::imgfmt
