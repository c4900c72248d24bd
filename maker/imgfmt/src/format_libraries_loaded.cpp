// The format libraries' tables as libVLImgFmt.so reaches them: each library loaded beside it when a
// file of its format is first written or read.
#include "format_libraries.h"

#include "errors.h"

#include "vl_module_plugin.h"

namespace vl::imgfmt {

namespace {

// The anchor that finds this library's folder: a function no other module holds.
void anchor() {}

const void* tableOf(ModulePlugin& library, const char* what) {
    const auto entry = reinterpret_cast<VLImgFmtFormatLibraryFunc>(library.entry());
    const void* table = entry ? entry() : nullptr;
    if (!table)
        fail(kLibraryMissing, std::string(what) + " needs " + library.path() + ", which cannot be loaded");
    return table;
}

} // namespace

const OfdLibrary& ofdLibrary() {
    static ModulePlugin library("libVLImgFmtOfd.so", reinterpret_cast<const void*>(&anchor),
                                "VLImgFmtOfd_Library");
    return *static_cast<const OfdLibrary*>(tableOf(library, "OFD"));
}

const PdfWritingLibrary& pdfWritingLibrary() {
    static ModulePlugin library("libVLImgFmtPdfWriting.so", reinterpret_cast<const void*>(&anchor),
                                "VLImgFmtPdfWriting_Library");
    return *static_cast<const PdfWritingLibrary*>(tableOf(library, "PDF writing"));
}

} // namespace vl::imgfmt
