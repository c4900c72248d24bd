/*
 * Recognises a file by its leading bytes, not its suffix, and hands back a PageReader over the
 * matching codec. JPEG, PNG, BMP, PNM and GIF files are read whole into memory and decoded from
 * there, while the TIFF and PDF readers are given the path and the OFD reader comes from
 * ofdLibrary(). Callers count pages, ask for a page's info and decode it into a sink, with pages
 * numbered from 0.
 */
#include "page_reader.h"

#include "bmp_codec.h"
#include "errors.h"
#include "file_format.h"
#include "file_io.h"
#include "gif_codec.h"
#include "jpeg_codec.h"
#include "format_libraries.h"
#include "pdf_document.h"
#include "png_codec.h"
#include "pnm_codec.h"
#include "tiff_file.h"

namespace vl::imgfmt {

namespace {

using DecodeFunction = PageInfo (*)(const uint8_t*, size_t, PageSink*);

// JPEG, PNG, BMP and PNM: one page, decoded from the file's bytes.
class SinglePageReader : public PageReader {
public:
    SinglePageReader(Bytes bytes, DecodeFunction decode) : bytes_(std::move(bytes)), decode_(decode) {
        // Without a sink the codec has nowhere to put rows, so this call yields the PageInfo
        // alone. It is kept for info(), and whatever the codec throws on it already makes opening
        // the file fail.
        header_ = decode_(bytes_.data(), bytes_.size(), nullptr);
    }
    uint32_t pageCount() const override { return 1; }
    PageInfo info(uint32_t page) override {
        checkPage(page);
        return header_;
    }
    PageInfo decode(uint32_t page, PageSink& sink) override {
        checkPage(page);
        // Decodes anew from the kept bytes each time, so the page can be asked for repeatedly.
        return decode_(bytes_.data(), bytes_.size(), &sink);
    }

private:
    static void checkPage(uint32_t page) {
        if (page != 0) fail(kInvalidArgument, "no such page");
    }
    Bytes bytes_;
    DecodeFunction decode_;
    PageInfo header_;
};

class TiffPageReader : public PageReader {
public:
    explicit TiffPageReader(const std::string& path) : tiff_(path) {}
    uint32_t pageCount() const override { return tiff_.pageCount(); }
    PageInfo info(uint32_t page) override { return tiff_.header(page).page; }
    PageInfo decode(uint32_t page, PageSink& sink) override { return tiff_.decode(page, sink); }

private:
    TiffReader tiff_;
};

class GifPageReader : public PageReader {
public:
    explicit GifPageReader(Bytes bytes) : bytes_(std::move(bytes)), gif_(bytes_.data(), bytes_.size()) {}
    uint32_t pageCount() const override { return gif_.frameCount(); }
    // All frames report the same PageInfo, that of the whole GIF; the number is only checked
    // against the frame count.
    PageInfo info(uint32_t page) override {
        if (page >= gif_.frameCount()) fail(kInvalidArgument, "GIF: no such frame");
        return gif_.info();
    }
    PageInfo decode(uint32_t page, PageSink& sink) override { return gif_.decodeFrame(page, sink); }

private:
    // Must stay declared before gif_: members are initialised in this order, and gif_ is
    // constructed with a pointer into these bytes.
    Bytes bytes_;
    GifDocument gif_;
};

class PdfPageReader : public PageReader {
public:
    explicit PdfPageReader(const std::string& path) : pdf_(path) {}
    uint32_t pageCount() const override { return pdf_.pageCount(); }
    // Asks at the same resolution as decode() below, so that the size told here is the size
    // rendered there.
    PageInfo info(uint32_t page) override { return pdf_.info(page, kPdfReaderDpi, kPdfReaderDpi); }
    PageInfo decode(uint32_t page, PageSink& sink) override {
        return pdf_.render(page, kPdfReaderDpi, kPdfReaderDpi, sink);
    }

private:
    PdfDocument pdf_;
};

} // namespace

std::unique_ptr<PageReader> openPageReader(const std::string& path) {
    // Only the head is read to choose the format; the chosen reader then opens or reads the file
    // again from its start.
    const Bytes head = readFileHead(path, kSniffBytes);
    switch (formatFromContent(head.data(), head.size())) {
    case FileFormat::Jpeg:
        return std::make_unique<SinglePageReader>(readWholeFile(path), decodeJpeg);
    case FileFormat::Png:
        return std::make_unique<SinglePageReader>(readWholeFile(path), decodePng);
    case FileFormat::Bmp:
        return std::make_unique<SinglePageReader>(readWholeFile(path), decodeBmp);
    case FileFormat::Ppm:
    case FileFormat::Pgm:
    case FileFormat::Pbm:
        return std::make_unique<SinglePageReader>(readWholeFile(path), decodePnm);
    case FileFormat::Tiff:
        return std::make_unique<TiffPageReader>(path);
    case FileFormat::Gif:
        return std::make_unique<GifPageReader>(readWholeFile(path));
    case FileFormat::Pdf:
        return std::make_unique<PdfPageReader>(path);
    case FileFormat::Ofd:
        return ofdLibrary().openReader(path);
    case FileFormat::Unknown:
        break;
    }
    fail(kBadData, "not an image file this library reads: " + path);
}

} // namespace vl::imgfmt
