/*
 * Writes and reads packages in two independent halves that share only the naming of parts. On the
 * writing side pages pile up in memory as a layout and encoded picture bytes, and commit turns the
 * layouts into XML, hands everything to libzip and then puts the finished temporary file in the
 * target's place. On the reading side the constructor follows the references from OFD.xml through
 * the document and its resources to each page, and keeps just a picture path and a size per page.
 * The pictures themselves are unpacked and decoded on request, from the archive that stays open.
 */
#include "ofd_package.h"

#include "bmp_codec.h"
#include "encoded_page.h"
#include "errors.h"
#include "file_format.h"
#include "file_io.h"
#include "jpeg_codec.h"
#include "png_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <zip.h>

namespace vl::imgfmt {

namespace {

constexpr const char* kNamespace = "http://www.ofdspec.org/2016";
// The largest part the reader takes out of a package.
constexpr zip_uint64_t kMaxEntryBytes = 1ull << 30;

// Four decimals at most, with trailing zeros cut: 25.4000 becomes 25.4. The fixed format has a
// point, which stops the trimming, so 100.0000 becomes 100. and then 100, never 1.
std::string millimetres(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string xmlText(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// The declaration has to be appended first: the next line reaches it as first_child, and it must
// precede the root. The root also binds the ofd prefix that child() puts on every element name.
pugi::xml_node rootElement(pugi::xml_document& doc, const char* name) {
    doc.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
    doc.first_child().append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child((std::string("ofd:") + name).c_str());
    root.append_attribute("xmlns:ofd") = kNamespace;
    return root;
}

// An empty text leaves the element without a text node; such elements serve as containers or are
// filled later.
pugi::xml_node child(pugi::xml_node parent, const char* name, const std::string& text = {}) {
    pugi::xml_node node = parent.append_child((std::string("ofd:") + name).c_str());
    if (!text.empty()) node.text() = text.c_str();
    return node;
}

// Adds a part to the archive; libzip copies nothing, so the text must outlive zip_close.
void addEntry(zip_t* archive, const std::string& name, const void* data, size_t size) {
    // The last argument 0 tells libzip not to free the buffer, which stays the caller's.
    CPtr<zip_source_t, zip_source_free> source(zip_source_buffer(archive, data, size, 0));
    if (!source) fail(kOutOfMemory, "OFD");
    // libzip takes the source over only when the add succeeds, so on failure the guard still frees
    // it, and it is released just after success.
    if (zip_file_add(archive, name.c_str(), source.get(), ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0)
        fail(kFormatError, "OFD: part cannot be added");
    source.release(); // the archive's now
}

// Counts the bytes that begin a UTF-8 character, skipping continuation bytes of the form 10xxxxxx:
// the two bytes C3 A9 count as one. The spacing of glyphs needs characters, not bytes.
size_t codePoints(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// A word as a text object that is not painted (Fill false): found by search and selection, invisible
// over the page image. Glyphs are spread evenly over the word's box.
void addTextObject(pugi::xml_node layer, unsigned id, unsigned fontId, const std::string& text, double x,
                   double y, double width, double height) {
    pugi::xml_node object = child(layer, "TextObject");
    object.append_attribute("ID") = id;
    object.append_attribute("Boundary") =
        (millimetres(x) + " " + millimetres(y) + " " + millimetres(width) + " " + millimetres(height))
            .c_str();
    object.append_attribute("Font") = fontId;
    object.append_attribute("Size") = millimetres(height).c_str();
    object.append_attribute("Fill") = "false";
    pugi::xml_node code = child(object, "TextCode", text);
    code.append_attribute("X") = "0";
    // The baseline sits four fifths down the box, measured from its top: 4 mm for a word 5 mm
    // high.
    code.append_attribute("Y") = millimetres(height * 0.8).c_str();
    const size_t glyphs = codePoints(text);
    // A single glyph has no successor to space, so it gets no DeltaX. Otherwise there is one step
    // fewer than glyphs: four glyphs over 20 mm give "g 3 5", a step of 5 mm repeated three times.
    if (glyphs > 1) {
        const std::string step = millimetres(width / double(glyphs));
        std::string deltas = "g " + std::to_string(glyphs - 1) + " " + step;
        code.append_attribute("DeltaX") = deltas.c_str();
    }
}

} // namespace

OfdWriter::OfdWriter(const std::string& target) : file_(std::make_unique<AtomicTarget>(target)) {}

OfdWriter::~OfdWriter() = default;

// Encodes at once, so the caller's pixels are not needed after the return. An encoder that throws
// does so before addImage, leaving the pages gathered so far unchanged.
void OfdWriter::addPage(const ConstView& image, Resolution resolution, int jpegQuality,
                        const std::vector<TextBox>& words) {
    const bool png = image.type == PixelType::Binary;
    std::vector<uint8_t> bytes;
    if (png) {
        VectorSink sink;
        encodePng(image, resolution, sink);
        bytes = std::move(sink.out);
    } else {
        bytes = encodeJpegToMemory(image, resolution, jpegQuality);
    }
    addImage(std::move(bytes), png, image.width, image.height, resolution, words);
}

void OfdWriter::addEncodedPage(const EncodedPage& page) {
    if (page.kind != EncodedKind::Jpeg && page.kind != EncodedKind::Png)
        fail(kFormatError, "OFD: no page of this kind");
    // The payload is copied, so the caller may release it before commit.
    addImage(std::vector<uint8_t>(page.payload, page.payload + page.size), page.kind == EncodedKind::Png,
             page.info.width, page.info.height, page.info.resolution, {});
}

void OfdWriter::addImage(std::vector<uint8_t> image, bool png, uint32_t width, uint32_t height,
                         Resolution resolution, const std::vector<TextBox>& words) {
    // pages_ and images_ run in parallel: entry i of both belongs to page i, and commit pairs them
    // by that index.
    pages_.push_back(ofdPageLayout(png, width, height, resolution, words));
    images_.push_back(std::move(image));
}

// Needs at least one page, since the first one's size becomes the document's default box. IDs are
// counted out in page order from the layouts alone, so the same layouts yield the same IDs in each
// call, and content parts written by an earlier call still match a newer document part.
std::map<std::string, std::string> ofdXmlParts(const std::vector<OfdPageLayout>& pages,
                                               const std::string& documentId, const std::string& date,
                                               size_t firstContent) {
    std::map<std::string, std::string> texts; // part name -> XML text

    pugi::xml_document ofd;
    pugi::xml_node body = child(rootElement(ofd, "OFD"), "DocBody");
    ofd.document_element().append_attribute("Version") = "1.0";
    ofd.document_element().append_attribute("DocType") = "OFD";
    pugi::xml_node info = child(body, "DocInfo");
    child(info, "DocID", documentId);
    child(info, "CreationDate", date);
    child(body, "DocRoot", "Doc_0/Document.xml");
    texts["OFD.xml"] = xmlText(ofd);

    pugi::xml_document document, resources;
    pugi::xml_node docRoot = rootElement(document, "Document");
    pugi::xml_node common = child(docRoot, "CommonData");
    // Left empty here and filled at the end, when the last ID given out is known; its place in
    // CommonData is fixed now.
    pugi::xml_node maxId = child(common, "MaxUnitID");
    child(child(common, "PageArea"), "PhysicalBox",
          "0 0 " + millimetres(pages[0].widthMm) + " " + millimetres(pages[0].heightMm));
    bool anyWords = false;
    for (const OfdPageLayout& page : pages)
        anyWords = anyWords || !page.words.empty();
    unsigned id = 0;
    unsigned fontId = 0;
    pugi::xml_document publicRes;
    // The font takes ID 1 when there are words, so the first page's own IDs are then 2 to 5
    // instead of 1 to 4.
    if (anyWords) {
        child(common, "PublicRes", "PublicRes.xml");
        pugi::xml_node publicRoot = rootElement(publicRes, "Res");
        publicRoot.append_attribute("BaseLoc") = "Res";
        pugi::xml_node font = child(child(publicRoot, "Fonts"), "Font");
        fontId = ++id;
        font.append_attribute("ID") = fontId;
        font.append_attribute("FontName") = "SimSun";
        font.append_attribute("FamilyName") = "SimSun";
        texts["Doc_0/PublicRes.xml"] = xmlText(publicRes);
    }
    child(common, "DocumentRes", "DocumentRes.xml");
    pugi::xml_node pageList = child(docRoot, "Pages");
    pugi::xml_node resRoot = rootElement(resources, "Res");
    // Media files are named relative to this folder, so Image_0.jpg means Doc_0/Res/Image_0.jpg.
    // That has to agree with the entry name ofdImageName gives.
    resRoot.append_attribute("BaseLoc") = "Res";
    pugi::xml_node media = child(resRoot, "MultiMedias");

    for (size_t i = 0; i < pages.size(); ++i) {
        const OfdPageLayout& page = pages[i];
        const std::string index = std::to_string(i);
        const std::string imageName = "Image_" + index + (page.png ? ".png" : ".jpg");
        // The declarators are evaluated left to right, so the four IDs are consecutive.
        const unsigned pageId = ++id, resourceId = ++id, layerId = ++id, objectId = ++id;
        pugi::xml_node pageNode = child(pageList, "Page");
        pageNode.append_attribute("ID") = pageId;
        pageNode.append_attribute("BaseLoc") = ("Pages/Page_" + index + "/Content.xml").c_str();
        pugi::xml_node item = child(media, "MultiMedia");
        item.append_attribute("ID") = resourceId;
        item.append_attribute("Type") = "Image";
        item.append_attribute("Format") = page.png ? "PNG" : "JPEG";
        child(item, "MediaFile", imageName);
        // The document and the resources still list this page; only its content part is left out.
        // Its words' IDs are stepped over as if written: with page ID 1 and three words, the count
        // goes from 4 to 7 and the next page gets 8.
        if (i < firstContent) {
            id += unsigned(page.words.size());
            continue;
        }

        const std::string w = millimetres(page.widthMm), h = millimetres(page.heightMm);
        pugi::xml_document content;
        pugi::xml_node contentRoot = rootElement(content, "Page");
        child(child(contentRoot, "Area"), "PhysicalBox", "0 0 " + w + " " + h);
        pugi::xml_node layer = child(child(contentRoot, "Content"), "Layer");
        layer.append_attribute("ID") = layerId;
        layer.append_attribute("Type") = "Body";
        pugi::xml_node object = child(layer, "ImageObject");
        object.append_attribute("ID") = objectId;
        object.append_attribute("ResourceID") = resourceId;
        object.append_attribute("Boundary") = ("0 0 " + w + " " + h).c_str();
        // The matrix stretches the image's unit square to the page in millimetres: a page of 210
        // by 297 gives "210 0 0 297 0 0".
        object.append_attribute("CTM") = (w + " 0 0 " + h + " 0 0").c_str();
        // Words follow the image in the layer, taking the IDs right after the image object's.
        for (const OfdPageLayout::Word& word : page.words)
            addTextObject(layer, ++id, fontId, word.text, word.x, word.y, word.width, word.height);
        texts["Doc_0/Pages/Page_" + index + "/Content.xml"] = xmlText(content);
    }
    maxId.text() = id;
    texts["Doc_0/Document.xml"] = xmlText(document);
    texts["Doc_0/DocumentRes.xml"] = xmlText(resources);
    return texts;
}

// Leaves pages_ and images_ untouched, so the picture buffers libzip refers to remain valid until
// the archive is closed.
void OfdWriter::commit() {
    if (pages_.empty()) fail(kFormatError, "OFD: no page");
    // Alive until the archive is closed.
    const std::map<std::string, std::string> texts = ofdXmlParts(pages_, newOfdDocumentId(), ofdToday());
    int error = 0;
    // Discarded unless it closes.
    CPtr<zip_t, zip_discard> archive(zip_open(file_->tempPath().c_str(), ZIP_TRUNCATE, &error));
    if (!archive) failWriting(file_->tempPath(), "OFD: cannot write " + file_->tempPath());
    for (const auto& [name, text] : texts)
        addEntry(archive.get(), name, text.data(), text.size());
    for (size_t i = 0; i < pages_.size(); ++i) {
        const std::string name = ofdImageName(i, pages_[i].png);
        addEntry(archive.get(), name, images_[i].data(), images_[i].size());
        // Images are compressed already.
        zip_set_file_compression(archive.get(), zip_name_locate(archive.get(), name.c_str(), 0), ZIP_CM_STORE,
                                 0);
    }
    // libzip reads the buffers and writes the file only here, so errors such as a full disk
    // surface at this point. After a failure the archive still belongs to the guard, which
    // discards it.
    if (zip_close(archive.get()) != 0)
        failWriting(file_->tempPath(), "OFD: cannot write " + file_->tempPath());
    archive.release(); // closed and freed by zip_close
    // Only after the close is the temporary file a complete package, so the target is not replaced
    // earlier.
    file_->commit();
}

namespace {

// The element's name without its namespace prefix.
std::string localName(const pugi::xml_node& node) {
    const std::string name = node.name();
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Matches whatever prefix the package uses, and returns the first hit. A miss is a null node,
// which pugixml lets callers query for children, text or attributes with empty results, so lookups
// can be chained unchecked.
pugi::xml_node findChild(const pugi::xml_node& parent, const char* name) {
    for (pugi::xml_node node : parent.children())
        if (localName(node) == name) return node;
    return {};
}

// Searches depth first in document order: a node's whole subtree is looked through before its next
// sibling.
pugi::xml_node findDescendant(const pugi::xml_node& parent, const char* name) {
    for (pugi::xml_node node : parent.children()) {
        if (localName(node) == name) return node;
        if (pugi::xml_node found = findDescendant(node, name)) return found;
    }
    return {};
}

// Keeps the closing slash, which resolve() relies on when it joins: Doc_0/Document.xml gives
// Doc_0/, and a name at the root gives an empty folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Resolves a location inside the package: absolute ones from the root, others from base;
// "." and ".." segments are folded.
std::string resolve(const std::string& base, std::string location) {
    // The base is joined as it stands, so it must be empty or end in a slash. From Doc_0/Res/, the
    // location ../a.jpg resolves to Doc_0/a.jpg, while /a.jpg resolves to a.jpg.
    std::string joined = !location.empty() && location[0] == '/' ? location.substr(1) : base + location;
    std::vector<std::string> parts;
    std::stringstream in(joined);
    std::string part;
    while (std::getline(in, part, '/')) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." at the root is dropped, so the result cannot climb above the package.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string result;
    for (const auto& p : parts)
        result += (result.empty() ? "" : "/") + p;
    return result;
}

// Reads "x y width height" and discards the corner. With an empty text the first read fails and
// width and height keep their values, which is how a page without a box of its own retains the
// document's default.
bool parseBox(const std::string& text, double& width, double& height) {
    double x = 0, y = 0;
    std::istringstream in(text);
    return static_cast<bool>(in >> x >> y >> width >> height) && width > 0 && height > 0;
}

} // namespace

// Parses every listed page's content up front, so one missing or damaged part makes the whole
// package fail to open, whereas a damaged picture shows only when its page is decoded.
OfdDocument::OfdDocument(const std::string& path) {
    if (!fileExists(path)) fail(kFileMissing, "no such file: " + path);
    int error = 0;
    archive_.reset(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!archive_) fail(kBadData, "OFD: not a package: " + path);

    auto parse = [this](const std::string& name, pugi::xml_document& doc) {
        const std::vector<uint8_t> text = readEntry(name);
        // load_buffer makes its own copy, so the document outlives the local text.
        if (!doc.load_buffer(text.data(), text.size())) fail(kBadData, "OFD: damaged part " + name);
    };
    pugi::xml_document ofd, document;
    parse("OFD.xml", ofd);
    // The first DocRoot found is followed; further documents in the same package are not looked
    // at.
    const std::string docRoot = resolve("", findDescendant(ofd.document_element(), "DocRoot").text().get());
    parse(docRoot, document);
    const std::string docFolder = folderOf(docRoot);
    const pugi::xml_node docElement = document.document_element();

    // Media of the document and public resource files: ID -> location in the package.
    std::map<std::string, std::string> media;
    const pugi::xml_node common = findChild(docElement, "CommonData");
    for (pugi::xml_node node : common.children()) {
        const std::string name = localName(node);
        if (name != "DocumentRes" && name != "PublicRes") continue;
        const std::string resPath = resolve(docFolder, node.text().get());
        pugi::xml_document res;
        parse(resPath, res);
        const std::string base =
            resolve(folderOf(resPath), res.document_element().attribute("BaseLoc").value());
        // resolve() returns no trailing slash, so one is put back before the folder serves as a
        // base. BaseLoc Res in Doc_0/DocumentRes.xml gives Doc_0/Res/; without a BaseLoc the base
        // is the resource file's own folder.
        const std::string baseFolder = base.empty() ? folderOf(resPath) : base + "/";
        // Both resource files fill the same map, so when an ID occurs twice the later location
        // wins.
        for (pugi::xml_node group : res.document_element().children())
            for (pugi::xml_node item : group.children())
                if (localName(item) == "MultiMedia")
                    media[item.attribute("ID").value()] =
                        resolve(baseFolder, findChild(item, "MediaFile").text().get());
    }
    double defaultWidth = 0, defaultHeight = 0;
    parseBox(findDescendant(findChild(common, "PageArea"), "PhysicalBox").text().get(), defaultWidth,
             defaultHeight);

    for (pugi::xml_node pageNode : findChild(docElement, "Pages").children()) {
        if (localName(pageNode) != "Page") continue;
        const std::string contentPath = resolve(docFolder, pageNode.attribute("BaseLoc").value());
        pugi::xml_document content;
        parse(contentPath, content);
        Page page;
        page.widthMm = defaultWidth;
        page.heightMm = defaultHeight;
        const pugi::xml_node area = findChild(content.document_element(), "Area");
        parseBox(findChild(area, "PhysicalBox").text().get(), page.widthMm, page.heightMm);
        const pugi::xml_node object = findDescendant(content.document_element(), "ImageObject");
        const auto found = media.find(object.attribute("ResourceID").value());
        // A page without an image object, or whose resource is unknown, keeps an empty path. It
        // still counts as a page, so numbering holds, and decode refuses it.
        if (found != media.end()) page.imagePath = found->second;
        pages_.push_back(std::move(page));
    }
    if (pages_.empty()) fail(kBadData, "OFD: no page");
}

// Names are matched exactly, case included. The size claimed by the directory must be present and
// at most 1 GiB, checked before any memory is taken for the content.
std::vector<uint8_t> OfdDocument::readEntry(const std::string& name) const {
    const zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
    zip_stat_t stat;
    if (index < 0 || zip_stat_index(archive_.get(), zip_uint64_t(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxEntryBytes)
        fail(kBadData, "OFD: missing part " + name);
    const CPtr<zip_file_t, zip_fclose> file(zip_fopen_index(archive_.get(), zip_uint64_t(index), 0));
    if (!file) fail(kBadData, "OFD: damaged part " + name);
    // Read in pieces up to the size the directory claims, so a part whose data ends early costs only
    // what it holds.
    constexpr size_t kPiece = size_t(1) << 20;
    std::vector<uint8_t> bytes;
    while (bytes.size() < stat.size) {
        const size_t held = bytes.size();
        // A part of 2.5 MiB is read in pieces of 1, 1 and 0.5 MiB.
        bytes.resize(held + std::min<size_t>(kPiece, size_t(stat.size) - held));
        const zip_int64_t got = zip_fread(file.get(), bytes.data() + held, bytes.size() - held);
        // Catches both an error (-1) and data that ends before the claimed size.
        if (got != zip_int64_t(bytes.size() - held)) fail(kBadData, "OFD: damaged part " + name);
    }
    return bytes;
}

// The whole picture is unpacked from the archive even with a null sink; what that saves is the
// decoding of pixels.
PageInfo OfdDocument::decode(uint32_t page, PageSink* sink) {
    if (page >= pages_.size()) fail(kInvalidArgument, "OFD: no such page");
    const Page& p = pages_[page];
    if (p.imagePath.empty()) fail(kFormatError, "OFD: page holds no image");
    const std::vector<uint8_t> bytes = readEntry(p.imagePath);
    PageInfo info;
    // The kind is told from the bytes, not from the file's extension or the Format attribute, so a
    // mislabelled picture still decodes.
    switch (formatFromContent(bytes.data(), bytes.size())) {
    case FileFormat::Jpeg:
        info = decodeJpeg(bytes.data(), bytes.size(), sink);
        break;
    case FileFormat::Png:
        info = decodePng(bytes.data(), bytes.size(), sink);
        break;
    case FileFormat::Bmp:
        info = decodeBmp(bytes.data(), bytes.size(), sink);
        break;
    default:
        fail(kFormatError, "OFD: image format not supported");
    }
    // Reverses the writer's sum and overrides the resolution stored in the picture: 2480 pixels
    // over 209.9733 mm round to 300 dpi. Without a usable box the picture's own value stays, which
    // also avoids dividing by zero.
    if (p.widthMm > 0 && p.heightMm > 0)
        info.resolution = {uint32_t(std::lround(info.width * 25.4 / p.widthMm)),
                           uint32_t(std::lround(info.height * 25.4 / p.heightMm))};
    return info;
}

} // namespace vl::imgfmt
