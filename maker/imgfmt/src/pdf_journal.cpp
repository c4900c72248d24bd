/*
 * Writes a PDF that is a complete document after every page. Each page is encoded, black and white
 * as CCITT group 4 and the rest as JPEG, and then appended as one incremental update: its objects,
 * a new page tree and a cross-reference section that points back to the previous one. Nothing
 * already written is changed; pageObjects_ and lastXref_ carry what the next update needs. After
 * an interruption, completePdfJournal finds the end of the last whole update and cuts off what
 * follows.
 */
#include "pdf_journal.h"

#include "errors.h"
#include "jpeg_codec.h"
#include "pixels.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vl::imgfmt {

namespace {

// The first lines of the file: the version, and a comment of bytes above 127 that marks it binary.
constexpr char kHeader[] = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
// The catalog is written once, with the first page. The page tree is written again under the same
// number by every update.
constexpr uint32_t kCatalog = 1, kPageTree = 2;
// Every page adds its image, its content and the page, numbered on from here.
constexpr uint32_t kFirstPageObject = 3;

// A page side in points, within the sizes readers take (3 to 14400 points).
std::string pageSide(uint32_t pixels, uint32_t dpi) {
    // A dpi of 0 counts as 72, one point per pixel. A width of 2480 pixels at 300 dpi gives 2480 *
    // 72 / 300 = "595.200".
    const double points = std::clamp(double(pixels) * 72.0 / double(dpi ? dpi : 72), 3.0, 14400.0);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", points);
    return text;
}

std::string number(uint64_t value) {
    return std::to_string(value);
}

// A cross-reference entry: exactly 20 bytes.
std::string xrefEntry(uint64_t offset) {
    // Ten digits of offset, five of generation, the letter n, two spaces and a two-byte line end
    // make the 20. Readers find an entry by multiplying, so the width must not vary. The catalog,
    // at offset 15 behind the header, gets "0000000015 00000 n".
    char text[24];
    std::snprintf(text, sizeof text, "%010llu 00000 n\r\n", static_cast<unsigned long long>(offset));
    return text;
}

// libtiff's messages: a failure is told by the call's result.
int ignoreTiffMessage(TIFF*, void*, const char*, const char*, va_list) {
    // A nonzero result tells libtiff that the message is dealt with, so its global handlers stay
    // silent too.
    return 1;
}

// A TIFF in memory, for libtiff's CCITT group 4 encoder.
struct MemoryTiff {
    std::vector<uint8_t> bytes;
    uint64_t at = 0;
};

MemoryTiff& memoryOf(thandle_t handle) {
    return *static_cast<MemoryTiff*>(handle);
}

tmsize_t memoryRead(thandle_t handle, void* buffer, tmsize_t size) {
    MemoryTiff& file = memoryOf(handle);
    // Hands out no more than is left; at or past the end the count is 0, which libtiff sees as a
    // short read.
    const uint64_t count =
        std::min<uint64_t>(uint64_t(size), file.at < file.bytes.size() ? file.bytes.size() - file.at : 0);
    std::memcpy(buffer, file.bytes.data() + file.at, size_t(count));
    file.at += count;
    return tmsize_t(count);
}

tmsize_t memoryWrite(thandle_t handle, void* buffer, tmsize_t size) {
    MemoryTiff& file = memoryOf(handle);
    // Grows the buffer only when the write passes its end, so libtiff can go back and patch
    // earlier bytes in place. A gap left by a seek past the end is filled with zeros.
    if (file.at + uint64_t(size) > file.bytes.size()) file.bytes.resize(size_t(file.at + uint64_t(size)));
    std::memcpy(file.bytes.data() + file.at, buffer, size_t(size));
    file.at += uint64_t(size);
    return size;
}

toff_t memorySeek(thandle_t handle, toff_t offset, int whence) {
    MemoryTiff& file = memoryOf(handle);
    // SEEK_SET needs no adjustment. The type is unsigned, so a step backwards arrives as a huge
    // value and comes out right through wrap-around.
    if (whence == SEEK_CUR) offset += file.at;
    if (whence == SEEK_END) offset += file.bytes.size();
    file.at = offset;
    return offset;
}

// The bytes belong to the MemoryTiff and outlive the handle, so there is nothing to release.
int memoryClose(thandle_t) {
    return 0;
}

toff_t memorySize(thandle_t handle) {
    return memoryOf(handle).bytes.size();
}

// Zero means that the file cannot be mapped; libtiff then goes through memoryRead.
int memoryMap(thandle_t, void**, toff_t*) {
    return 0;
}

void memoryUnmap(thandle_t, void*, toff_t) {}

using TiffHandle = std::unique_ptr<TIFF, void (*)(TIFF*)>;

// The handle keeps the address of `file`, which must therefore stay in place and outlive it.
// Closing happens when the returned pointer goes.
TiffHandle openMemoryTiff(MemoryTiff& file, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) fail(kOutOfMemory, "TIFF");
    TIFFOpenOptionsSetErrorHandlerExtR(options, ignoreTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreTiffMessage, nullptr);
    TIFF* tiff = TIFFClientOpenExt("page", mode, &file, memoryRead, memoryWrite, memorySeek, memoryClose,
                                   memorySize, memoryMap, memoryUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tiff) fail(kOutOfMemory, "TIFF");
    return TiffHandle(tiff, TIFFClose);
}

// The black-and-white page as CCITT group 4 data, black coded as the fax's black (set bits in
// libtiff's minimum-is-white rows, which are ours turned over).
std::vector<uint8_t> encodeGroup4(const ConstView& image) {
    MemoryTiff file;
    {
        // The inner scope ends the writing handle, and with it any pending output, before the same
        // bytes are opened for reading.
        TiffHandle tiff = openMemoryTiff(file, "w");
        TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, image.width);
        TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, image.height);
        TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        // One strip for the whole page: the PDF takes a single group 4 stream, and strip 0 below
        // is then all of it.
        TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, image.height);
        std::vector<uint8_t> row(packedRowBytes(PixelType::Binary, image.width));
        for (uint32_t y = 0; y < image.height; ++y) {
            // The image is const, so the bits are turned over in a copy of the row.
            std::memcpy(row.data(), image.row(y), row.size());
            invertBits(row.data(), image.width);
            if (TIFFWriteScanline(tiff.get(), row.data(), y, 0) < 0) fail(kOutOfMemory, "CCITT group 4");
        }
        if (!TIFFWriteDirectory(tiff.get())) fail(kOutOfMemory, "CCITT group 4");
    }
    // Writing left the position elsewhere, and libtiff reads the header from the current position
    // when it opens a file.
    file.at = 0;
    TiffHandle tiff = openMemoryTiff(file, "r");
    uint64_t* counts = nullptr;
    if (!TIFFGetField(tiff.get(), TIFFTAG_STRIPBYTECOUNTS, &counts) || !counts)
        fail(kOutOfMemory, "CCITT group 4");
    std::vector<uint8_t> data(static_cast<size_t>(counts[0]));
    // Takes the strip as it was encoded, without decompressing it. Anything but the full byte
    // count is a failure.
    if (TIFFReadRawStrip(tiff.get(), 0, data.data(), tmsize_t(data.size())) != tmsize_t(data.size()))
        fail(kOutOfMemory, "CCITT group 4");
    return data;
}

} // namespace

PdfJournalWriter::PdfJournalWriter(const std::string& path) : file_(path) {}

void PdfJournalWriter::addPage(const ConstView& image, Resolution resolution, int jpegQuality) {
    // Once a page has failed to be written the file accepts no more, so no update is ever placed
    // behind a broken one.
    if (file_.sealed()) fail(kCannotWrite, "PDF: the file is closed after a failed page");
    const std::string size = " /Width " + number(image.width) + " /Height " + number(image.height);
    // /K -1 declares group 4, and /Columns has to be given because PDF otherwise assumes 1728. By
    // default the filter yields black as 0, which is also black in /DeviceGray, so no /BlackIs1 is
    // needed.
    if (image.type == PixelType::Binary) {
        const std::vector<uint8_t> data = encodeGroup4(image);
        appendUpdate(size +
                         " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms "
                         "<< /K -1 /Columns " +
                         number(image.width) + " /Rows " + number(image.height) + " >>",
                     data.data(), data.size(), image.width, image.height, resolution);
        return;
    }
    const std::vector<uint8_t> jpeg = encodeJpegToMemory(image, resolution, jpegQuality);
    const char* space = image.type == PixelType::Gray ? "/DeviceGray" : "/DeviceRGB";
    appendUpdate(size + " /ColorSpace " + space + " /BitsPerComponent 8 /Filter /DCTDecode", jpeg.data(),
                 jpeg.size(), image.width, image.height, resolution);
}

// Appends one page as an update. `imageDictionary` holds the entries that depend on the encoding
// and begins with a space, as it is joined directly to "/Image"; /Length is added here from
// `size`.
void PdfJournalWriter::appendUpdate(const std::string& imageDictionary, const uint8_t* data, size_t size,
                                    uint32_t width, uint32_t height, Resolution resolution) {
    const bool first = pageObjects_.empty();
    // Three numbers per page: the first page takes 3, 4 and 5, the second 6, 7 and 8. The page
    // object is the highest number in the file so far, which /Size relies on below.
    const uint32_t imageObject = kFirstPageObject + 3 * pages(), contentObject = imageObject + 1,
                   pageObject = imageObject + 2;
    // Cross-reference offsets count from the start of the file, so each is this position plus the
    // length of the text gathered so far. Each is noted just before its object's text is added, to
    // point at the object number.
    const uint64_t start = file_.end();
    // Where each object of the update starts, by number.
    std::vector<std::pair<uint32_t, uint64_t>> offsets;
    std::string before;
    if (first) {
        before = kHeader;
        offsets.emplace_back(kCatalog, start + before.size());
        before +=
            number(kCatalog) + " 0 obj\n<< /Type /Catalog /Pages " + number(kPageTree) + " 0 R >>\nendobj\n";
    }
    offsets.emplace_back(imageObject, start + before.size());
    before += number(imageObject) + " 0 obj\n<< /Type /XObject /Subtype /Image" + imageDictionary +
              " /Length " + number(size) + " >>\nstream\n";
    file_.append(before);
    file_.append(data, size);

    // The image data went to the file directly rather than through a string, so offsets are
    // counted afresh from its end.
    const uint64_t afterImage = file_.end();
    std::string after = "\nendstream\nendobj\n";
    const std::string w = pageSide(width, resolution.x), h = pageSide(height, resolution.y);
    // An image fills a unit square in PDF; the matrix stretches it to the page's size in points,
    // the same two numbers as in the /MediaBox.
    const std::string content = "q\n" + w + " 0 0 " + h + " 0 0 cm\n/Im0 Do\nQ\n";
    offsets.emplace_back(contentObject, afterImage + after.size());
    after += number(contentObject) + " 0 obj\n<< /Length " + number(content.size()) + " >>\nstream\n" +
             content + "endstream\nendobj\n";
    offsets.emplace_back(pageObject, afterImage + after.size());
    after += number(pageObject) + " 0 obj\n<< /Type /Page /Parent " + number(kPageTree) +
             " 0 R /MediaBox [0 0 " + w + " " + h + "] /Resources << /XObject << /Im0 " +
             number(imageObject) + " 0 R >> /ProcSet [/PDF /ImageB /ImageC] >> /Contents " +
             number(contentObject) + " 0 R >>\nendobj\n";
    // The page tree again, with the new page: the update's version replaces the one before.
    offsets.emplace_back(kPageTree, afterImage + after.size());
    // /Kids lists every page again, the earlier ones from pageObjects_, which does not hold the
    // new page yet.
    after += number(kPageTree) + " 0 obj\n<< /Type /Pages /Kids [";
    for (const uint32_t kid : pageObjects_)
        after += number(kid) + " 0 R ";
    after += number(pageObject) + " 0 R] /Count " + number(pages() + 1) + " >>\nendobj\n";

    // The cross-reference section of the update: the free head of the list and every object in the
    // first, the objects the update writes in the others.
    std::sort(offsets.begin(), offsets.end());
    const uint64_t xref = afterImage + after.size();
    after += "xref\n";
    if (first) {
        // The first update writes objects 1 to 5 without a gap, so after sorting one section of
        // six entries, counting the free entry 0, covers them.
        after += "0 " + number(pageObject + 1) + "\n0000000000 65535 f\r\n";
        for (const auto& entry : offsets)
            after += xrefEntry(entry.second);
    } else {
        for (size_t i = 0; i < offsets.size();) {
            size_t run = 1;
            // Each section may cover consecutive numbers only. The second page writes objects 2,
            // 6, 7 and 8, which gives the sections "2 1" and "6 3".
            while (i + run < offsets.size() && offsets[i + run].first == offsets[i].first + run)
                ++run;
            after += number(offsets[i].first) + " " + number(run) + "\n";
            for (size_t j = i; j < i + run; ++j)
                after += xrefEntry(offsets[j].second);
            i += run;
        }
    }
    after += "trailer\n<< /Size " + number(pageObject + 1) + " /Root " + number(kCatalog) + " 0 R";
    // Links to the previous section, through which readers find the catalog and the earlier pages.
    if (!first) after += " /Prev " + number(lastXref_);
    after += " >>\nstartxref\n" + number(xref) + "\n%%EOF\n";
    file_.append(after);
    // The page is declared whole only after its last byte is appended. The two members below
    // change last, so an exception before them leaves them describing the previous update.
    file_.pageWhole();
    pageObjects_.push_back(pageObject);
    lastXref_ = xref;
}

// No trailer or rename is needed, as each update already left a complete file; what remains is to
// sync it. A file without pages is refused.
void PdfJournalWriter::commit() {
    if (pages() == 0) fail(kFormatError, "PDF: no page");
    file_.sync();
}

namespace {

// Where each whole update of the journal ends: after an end-of-file mark that follows
// "startxref", a line with the offset of a cross-reference section of the same update, and the
// mark's line. The bytes of a page never make such an end by chance, as its offset must point at
// "xref" after the update before.
std::vector<size_t> wholeUpdateEnds(const uint8_t* data, size_t size) {
    std::vector<size_t> ends;
    static constexpr char kMark[] = "\nstartxref\n";
    static constexpr char kEnd[] = "%%EOF\n";
    const size_t headerLength = sizeof kHeader - 1;
    // Only the "%PDF-" is compared, but a file shorter than the full header cannot hold an update.
    if (size < headerLength || std::memcmp(data, kHeader, 5) != 0) return ends;
    size_t from = headerLength;
    size_t updateStart = 0;
    while (from < size) {
        const void* found = ::memmem(data + from, size - from, kEnd, sizeof kEnd - 1);
        if (!found) break;
        const size_t mark = size_t(static_cast<const uint8_t*>(found) - data);
        // A mark that fails one of the tests below is skipped, and the search goes on one byte
        // after it.
        from = mark + 1;
        // Back over "\n<digits>\n" to "\nstartxref".
        if (mark < 2 || data[mark - 1] != '\n') continue;
        size_t digits = mark - 1;
        while (digits > 0 && data[digits - 1] >= '0' && data[digits - 1] <= '9')
            --digits;
        // At least one digit is required, and 19 at most, so that the number always fits 64 bits.
        if (digits == mark - 1 || mark - 1 - digits > 19) continue;
        const size_t keyword = digits - (sizeof kMark - 1);
        // The length is tested first: with too few bytes in front, `keyword` has wrapped around
        // and must not be used.
        if (digits < sizeof kMark - 1 || std::memcmp(data + keyword, kMark, sizeof kMark - 1) != 0) continue;
        // The newline before the mark stops the conversion, so the mapped bytes need no
        // terminating zero.
        const uint64_t xref = std::strtoull(reinterpret_cast<const char*>(data + digits), nullptr, 10);
        // The offset must lie in this update and leave room for "xref\n" before the keyword; only
        // then is it used to read the data.
        if (xref < updateStart || xref + 5 > keyword || std::memcmp(data + xref, "xref\n", 5) != 0) continue;
        ends.push_back(mark + sizeof kEnd - 1);
        // The next update has to begin here, so an offset pointing into an earlier one is rejected
        // from now on.
        updateStart = ends.back();
        from = updateStart;
    }
    return ends;
}

} // namespace

// Keeps the whole updates and drops the rest. `pages` receives the number kept, and the result
// holds at most one page, the one being written when the journal stopped.
std::vector<uint32_t> completePdfJournal(const std::string& path, uint32_t& pages) {
    std::vector<size_t> ends;
    size_t size = 0;
    {
        // The scope releases the mapping before the file is cut.
        const MappedFile file(path);
        size = file.size();
        ends = wholeUpdateEnds(file.data(), file.size());
    }
    pages = uint32_t(ends.size());
    // With no whole update the file is cut to nothing, header included.
    const size_t whole = ends.empty() ? 0 : ends.back();
    std::vector<uint32_t> lost;
    // Bytes past the last end belong to the page that was next: after three whole updates that is
    // page 3, counted from 0.
    if (whole < size) lost.push_back(pages);
    cutJournalFile(path, whole); // synced also when there is nothing to cut
    return lost;
}

} // namespace vl::imgfmt
