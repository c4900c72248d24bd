/*
 * Builds a zip package that can be opened after every page. addPage encodes the picture, appends
 * it and the page's XML parts as zip entries, then ends the file with a new central directory,
 * which the next page writes over. Parts such as Doc_0/Document.xml are appended anew with each
 * page; the directory points to the newest copy and the older ones stay in the file unlisted.
 * completeOfdJournal walks the local headers from the start of the file and rebuilds the directory
 * from the entries of whole pages. commit comes last, as it seals the file.
 */
#include "ofd_journal.h"

#include "errors.h"
#include "format_libraries.h"
#include "jpeg_codec.h"
#include "png_codec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace vl::imgfmt {

namespace {

constexpr uint32_t kLocalSignature = 0x04034b50, kCentralSignature = 0x02014b50, kEndSignature = 0x06054b50;
constexpr uint16_t kUtf8Names = 0x0800;
// The entry every page writes last: a page is whole once it is.
const std::string kLastOfPage = "Doc_0/DocumentRes.xml";

void put16(std::string& out, uint32_t value) {
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

// Low half first, as zip is little-endian: 0x04034b50 becomes the bytes 50 4b 03 04.
void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

uint32_t get16(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8;
}

uint32_t get32(const uint8_t* at) {
    return get16(at) | get16(at + 2) << 16;
}

uint32_t crcOf(const void* data, size_t size) {
    return uint32_t(crc32(crc32(0L, Z_NULL, 0), static_cast<const Bytef*>(data), uInt(size)));
}

std::string deflated(const std::string& text) {
    z_stream stream{};
    // Negative window bits give raw deflate data without zlib's own header and checksum, the form
    // zip entries hold; inflated has to use the same value.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        fail(kOutOfMemory, "OFD");
    // With deflateBound's room a single Z_FINISH call can take the whole text, so a result other
    // than Z_STREAM_END is treated as a failure.
    std::string out(deflateBound(&stream, uLong(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) fail(kOutOfMemory, "OFD");
    return out;
}

// The entry's data, inflated when deflated; false when it cannot be.
bool inflated(const uint8_t* data, size_t size, size_t expected, std::string& out) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return false;
    out.assign(expected, '\0');
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = uInt(size);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // Both tests are needed: data longer than expected runs out of room before Z_STREAM_END, and
    // shorter data ends with total_out below expected.
    const bool whole = result == Z_STREAM_END && stream.total_out == expected;
    inflateEnd(&stream);
    return whole;
}

// Now as MS-DOS time and date, as zip entries carry them.
void dosNow(uint16_t& time, uint16_t& date) {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    // Seconds are kept in steps of two: 13:45:30 gives 13 << 11 | 45 << 5 | 15 = 28079.
    time = uint16_t(parts.tm_hour << 11 | parts.tm_min << 5 | parts.tm_sec / 2);
    // Years count from 1980 here and from 1900 in tm_year, so 2024 is stored as 44; a year before
    // 1980 is held at 0.
    date = uint16_t(std::max(parts.tm_year - 80, 0) << 9 | (parts.tm_mon + 1) << 5 | parts.tm_mday);
}

// The fields a local header and a central directory record share, from the version needed to the
// name's length.
void putSharedFields(std::string& out, const std::string& name, const OfdJournalWriter::Entry& entry) {
    put16(out, 20);
    put16(out, kUtf8Names);
    put16(out, entry.method);
    put16(out, entry.time);
    put16(out, entry.date);
    put32(out, entry.crc);
    put32(out, entry.storedSize);
    put32(out, entry.size);
    put16(out, uint32_t(name.size()));
}

// The part before the name is 4 + 24 + 2 = 30 bytes. addPage's size check and completeOfdJournal's
// walk both count on that number.
std::string localHeader(const std::string& name, const OfdJournalWriter::Entry& entry) {
    std::string out;
    put32(out, kLocalSignature);
    putSharedFields(out, name, entry);
    put16(out, 0); // extra field
    return out + name;
}

// The central directory of the entries and its end record, the directory starting at `offset`.
std::string centralDirectory(const std::vector<std::string>& names,
                             const std::map<std::string, OfdJournalWriter::Entry>& entries, uint64_t offset) {
    std::string out;
    for (const std::string& name : names) {
        const OfdJournalWriter::Entry& entry = entries.at(name);
        put32(out, kCentralSignature);
        put16(out, 0x0314); // made on Unix, version 2.0
        putSharedFields(out, name, entry);
        put16(out, 0); // extra field
        put16(out, 0); // comment
        put16(out, 0); // disk
        put16(out, 0); // internal attributes
        // The high half carries the Unix mode: a regular file, rw-r--r--.
        put32(out, 0100644u << 16);
        put32(out, uint32_t(entry.offset));
        out += name;
    }
    // Taken before the end record is added, which does not count towards the directory's size.
    const size_t directorySize = out.size();
    put32(out, kEndSignature);
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(names.size()));
    put16(out, uint32_t(names.size()));
    put32(out, uint32_t(directorySize));
    put32(out, uint32_t(offset));
    put16(out, 0);
    return out;
}

} // namespace

// The id and the date are taken once, so that the parts made anew for each page are given the same
// ones.
OfdJournalWriter::OfdJournalWriter(const std::string& path)
    : file_(path), documentId_(newOfdDocumentId()), date_(ofdToday()) {}

void OfdJournalWriter::addPage(const ConstView& image, Resolution resolution, int jpegQuality) {
    // commit seals the file too, so a page added after it is also refused, before any encoding is
    // done.
    if (file_.sealed()) fail(kCannotWrite, "OFD: the file is closed after a failed page");
    const bool png = image.type == PixelType::Binary;
    std::vector<uint8_t> picture;
    if (png) {
        VectorSink sink;
        encodePng(image, resolution, sink);
        picture = std::move(sink.out);
    } else {
        picture = encodeJpegToMemory(image, resolution, jpegQuality);
    }
    const size_t index = layouts_.size();
    std::vector<OfdPageLayout> layouts = layouts_;
    layouts.push_back(ofdPageLayout(png, image.width, image.height, resolution));
    const std::map<std::string, std::string> parts =
        ofdLibrary().xmlParts(layouts, documentId_, date_, index);

    // The page is built on copies of layouts_, names_ and entries_, which replace the members only
    // after pageWhole has returned. If anything throws before that, the members still describe the
    // earlier pages alone.
    std::vector<std::string> names = names_;
    std::map<std::string, Entry> entries = entries_;
    uint16_t time = 0, date = 0;
    dosNow(time, date);
    uint64_t at = file_.end();
    // The local header of the next entry, which is then kept as the newest of its name.
    const auto add = [&](const std::string& name, size_t stored, size_t size, uint32_t crc, uint16_t method) {
        // Offsets and stored sizes are 32-bit fields, so an entry that would end beyond 0xFFFFFFF0
        // is refused.
        if (at + 30 + name.size() + stored > 0xFFFFFFF0u) fail(kFormatError, "OFD: package too large");
        Entry entry{at, crc, uint32_t(stored), uint32_t(size), method, time, date};
        // A name already listed keeps its place in the directory, while its entry moves to the
        // newest copy.
        if (!entries.count(name)) names.push_back(name);
        entries[name] = entry;
        std::string header = localHeader(name, entry);
        // This runs ahead of the file: the XML entries are only gathered in rest, yet their
        // offsets must be the ones they get once rest is appended.
        at += header.size() + stored;
        return header;
    };
    // The picture first, stored (it is compressed already), then the XML parts, the document's
    // resources last.
    const std::string imageName = ofdImageName(index, png);
    file_.append(add(imageName, picture.size(), picture.size(), crcOf(picture.data(), picture.size()), 0));
    file_.append(picture.data(), picture.size());
    std::string rest;
    std::vector<std::string> order = {"Doc_0/Pages/Page_" + std::to_string(index) + "/Content.xml"};
    // OFD.xml is written with the first page only. After two pages the file holds seven XML
    // entries (four, then three), of which the directory lists five.
    if (index == 0) order.push_back("OFD.xml");
    order.push_back("Doc_0/Document.xml");
    order.push_back(kLastOfPage);
    for (const std::string& name : order) {
        const std::string& text = parts.at(name);
        const std::string data = deflated(text);
        rest += add(name, data.size(), text.size(), crcOf(text.data(), text.size()), 8);
        rest += data;
    }
    file_.append(rest);
    // The directory starts where rest ended. It gains names with every page, so it is longer than
    // the one it replaces and ends beyond it, leaving no old bytes after the end record.
    file_.pageWhole(centralDirectory(names, entries, file_.end()));
    layouts_ = std::move(layouts);
    names_ = std::move(names);
    entries_ = std::move(entries);
}

void OfdJournalWriter::commit() {
    if (pages() == 0) fail(kFormatError, "OFD: no page");
    file_.sync();
}

std::vector<uint32_t> completeOfdJournal(const std::string& path, uint32_t& pages) {
    std::vector<std::string> names, wholeNames;
    std::map<std::string, OfdJournalWriter::Entry> entries, wholeEntries;
    size_t whole = 0;
    bool ended = false; // the file ends with the central directory of its whole pages
    uint32_t kept = 0;
    {
        // Mapped inside a block of its own so that the mapping is gone before the file is cut:
        // reading mapped pages beyond a shortened file's end raises SIGBUS.
        const MappedFile file(path);
        const uint8_t* data = file.data();
        const size_t size = file.size();
        size_t at = 0;
        std::string text;
        // Stops at the central directory, whose signature differs, or where fewer than the 30
        // bytes of a header remain.
        while (at + 30 <= size && get32(data + at) == kLocalSignature) {
            const uint8_t* header = data + at;
            OfdJournalWriter::Entry entry;
            entry.offset = at;
            entry.method = uint16_t(get16(header + 8));
            entry.time = uint16_t(get16(header + 10));
            entry.date = uint16_t(get16(header + 12));
            entry.crc = get32(header + 14);
            entry.storedSize = get32(header + 18);
            entry.size = get32(header + 22);
            const size_t nameLength = get16(header + 26), extraLength = get16(header + 28);
            const size_t begin = at + 30 + nameLength + extraLength;
            // This also covers the name, which lies before begin and is read only after the check.
            if (begin + entry.storedSize > size) break;
            const uint8_t* stored = data + begin;
            const std::string name(reinterpret_cast<const char*>(header + 30), nameLength);
            bool good = false;
            if (entry.method == 0 && entry.storedSize == entry.size)
                good = crcOf(stored, entry.size) == entry.crc;
            else if (entry.method == 8)
                good = inflated(stored, entry.storedSize, entry.size, text) &&
                       crcOf(text.data(), text.size()) == entry.crc;
            // The first entry whose data does not match its size or checksum ends the walk, and
            // what follows it is not looked at.
            if (!good) break;
            if (!entries.count(name)) names.push_back(name);
            entries[name] = entry;
            at = begin + entry.storedSize;
            // The names and entries are copied only here. A page begun may already have moved
            // Doc_0/Document.xml to a copy that lies beyond the cut; the copies still point to the
            // one before it.
            if (name == kLastOfPage) {
                ++kept;
                whole = at;
                wholeNames = names;
                wholeEntries = entries;
            }
        }
        // What follows the whole pages is their central directory (perhaps cut short), or a page
        // begun.
        ended = whole == size || (kept > 0 && whole + 4 <= size && get32(data + whole) == kCentralSignature);
    }
    pages = kept;
    std::vector<uint32_t> lost;
    // Pages count from 0, so the number of pages kept is also the number of the page lost: with 3
    // kept, page 3 is lost.
    if (!ended) lost.push_back(kept);
    // Done even when the directory was found, as it may be cut short. With no whole page the file
    // is left empty.
    cutJournalFile(path, whole, kept > 0 ? centralDirectory(wholeNames, wholeEntries, whole) : std::string());
    return lost;
}

} // namespace vl::imgfmt
