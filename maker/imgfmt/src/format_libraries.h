// The formats whose libraries stay out of every program that links libVLImgFmt.so until a file of
// theirs is written or read: OFD packages (libzip, pugixml and what they need, libcrypto among them)
// in libVLImgFmtOfd.so, PDF writing (libharu) in libVLImgFmtPdfWriting.so, both beside the library
// and loaded on first use.
//
// Each library offers one table of functions. Both sides are this module's own code, built together
// with the same compiler: the functions take and give its C++ types and throw its FormatError as the
// codecs do; the one C export of each library only hands over its table.
#pragma once

#include "ofd_layout.h"
#include "page_reader.h"
#include "page_writer.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vl::imgfmt {

struct OfdLibrary {
    // An OFD package written anew on commit (OfdWriter).
    std::unique_ptr<PageWriter> (*openWriter)(const std::string& target);
    // The pages of a package (OfdDocument).
    std::unique_ptr<PageReader> (*openReader)(const std::string& path);
    // Whether the zip archive holds an "OFD.xml".
    bool (*isPackage)(const std::string& path);
    // ofdXmlParts.
    std::map<std::string, std::string> (*xmlParts)(const std::vector<OfdPageLayout>& pages,
                                                   const std::string& documentId, const std::string& date,
                                                   size_t firstContent);
};

struct PdfWritingLibrary {
    // A PDF file written through libharu on commit (PdfWriter).
    std::unique_ptr<PageWriter> (*openWriter)(const std::string& target);
};

// The tables: in libVLImgFmt.so loaded with their libraries on first use (throws 10 when one cannot
// be loaded); linked in where a program or library holds the formats itself (the libraries beside,
// the tests).
const OfdLibrary& ofdLibrary();
const PdfWritingLibrary& pdfWritingLibrary();

// The tables as the libraries beside define them.
const OfdLibrary& ofdLibraryTable();
const PdfWritingLibrary& pdfWritingLibraryTable();

} // namespace vl::imgfmt

extern "C" {
// The one export of libVLImgFmtOfd.so and of libVLImgFmtPdfWriting.so.
typedef const void* (*VLImgFmtFormatLibraryFunc)(void);
}
