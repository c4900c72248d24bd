// The OFD table where its code is linked in (libVLImgFmtOfd.so itself, the tests).
#include "format_libraries.h"

namespace vl::imgfmt {

const OfdLibrary& ofdLibrary() {
    return ofdLibraryTable();
}

} // namespace vl::imgfmt
