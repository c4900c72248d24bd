// How the pages of an OFD package are laid out, without the libraries that write and read packages:
// the journal that writes a package a page at a time needs these in libVLImgFmt.so itself.
#pragma once

#include "codec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vl::imgfmt {

// How a page of a package is laid out: its picture's kind and its physical box, and the words over
// it (a box in millimetres from the page's top-left corner).
struct OfdPageLayout {
    struct Word {
        std::string text;
        double x, y, width, height;
    };
    bool png = false;
    double widthMm = 0;
    double heightMm = 0;
    std::vector<Word> words;
};

// The layout of a picture of the size at the resolution (72 dpi when unknown), with the words.
OfdPageLayout ofdPageLayout(bool png, uint32_t width, uint32_t height, Resolution resolution,
                            const std::vector<TextBox>& words = {});

// The name of page `index`'s picture in the package.
std::string ofdImageName(size_t index, bool png);
// A new document identifier (32 hexadecimal digits) and today's date, for ofdXmlParts.
std::string newOfdDocumentId();
std::string ofdToday();

} // namespace vl::imgfmt
