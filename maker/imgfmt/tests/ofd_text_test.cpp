// OFD pages can carry recognised words as invisible text objects over the page image.
#include "ImgFmtTestSupport.h"

#include <pugixml.hpp>
#include <zip.h>

using namespace imgfmt_test;

namespace {

// Gives an empty string when the archive or the entry cannot be found; load_string then fails on
// it, which ends the test at its ASSERT.
std::string zipEntry(const std::string& path, const std::string& name) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) return {};
    std::string text;
    zip_stat_t stat;
    if (zip_stat(archive, name.c_str(), 0, &stat) == 0) {
        zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
        // The entry's uncompressed size from zip_stat sets the buffer length, so one read can take
        // the whole entry.
        text.resize(size_t(stat.size));
        if (file) {
            zip_fread(file, text.data(), text.size());
            zip_fclose(file);
        }
    }
    // Closes the archive without writing anything back, as it was opened only for reading.
    zip_discard(archive);
    return text;
}

std::string localName(const pugi::xml_node& node) {
    const std::string name = node.name();
    // Drops a namespace prefix: "ofd:Font" becomes "Font". Without a colon, find gives npos, and
    // npos + 1 wraps to 0, so the whole name is kept.
    return name.substr(name.find(':') + 1);
}

// Adds a match before going into its children, so results come in document order; the test's
// indexes 0 and 1 rely on that. Matches are searched inside as well.
void collect(const pugi::xml_node& node, const char* name, std::vector<pugi::xml_node>& found) {
    for (pugi::xml_node c : node.children()) {
        if (localName(c) == name) found.push_back(c);
        collect(c, name, found);
    }
}

// The nodes returned are handles into doc, so doc has to outlive them.
std::vector<pugi::xml_node> elements(const pugi::xml_document& doc, const char* name) {
    std::vector<pugi::xml_node> found;
    collect(doc, name, found);
    return found;
}

TEST(OfdText, WordsBecomeUnpaintedTextObjectsAtTheirBoxes) {
    const std::string path = testFolder() + "words.ofd";
    Image page = makeImage(2, 254, 127, 256, 254); // 254 dpi: 10 pixels are 1 mm
    // Boxes are in image pixels as x, y, width and height. The second word is UTF-8 outside ASCII,
    // and the third is empty.
    const VLImgFmtTextBox words[] = {
        {"Invoice", 20, 10, 70, 30}, {"\xE6\x80\xBB\xE8\xAE\xA1", 100, 50, 40, 20}, {"", 1, 1, 5, 5}};
    VLImgFmtWriter writer = nullptr;
    ASSERT_EQ(VLImgFmt_OpenImageWriter(path.c_str(), 0, &writer), 0);
    ASSERT_EQ(VLImgFmt_SaveImageToWriterWithText(writer, page.get(), nullptr, words, 3), 0);
    // A page without words follows in the same package, so both kinds of page have to work through
    // one writer.
    ASSERT_EQ(VLImgFmt_SaveImageToWriter(writer, page.get(), nullptr), 0);
    ASSERT_EQ(VLImgFmt_CloseImageWriter(writer), 0);

    pugi::xml_document content, publicRes;
    ASSERT_TRUE(content.load_string(zipEntry(path, "Doc_0/Pages/Page_0/Content.xml").c_str()));
    ASSERT_TRUE(publicRes.load_string(zipEntry(path, "Doc_0/PublicRes.xml").c_str()));
    const auto objects = elements(content, "TextObject");
    ASSERT_EQ(objects.size(), 2u); // the empty word is left out
    // The box 20, 10, 70, 30 divided by 10 pixels per millimetre gives 2 1 7 3.
    EXPECT_STREQ(objects[0].attribute("Boundary").value(), "2 1 7 3");
    EXPECT_STREQ(objects[0].attribute("Fill").value(), "false");
    EXPECT_STREQ(elements(content, "TextCode")[0].text().get(), "Invoice");
    EXPECT_STREQ(elements(content, "TextCode")[1].text().get(), "\xE6\x80\xBB\xE8\xAE\xA1");
    const auto fonts = elements(publicRes, "Font");
    ASSERT_EQ(fonts.size(), 1u);
    // Both words share one font: the text object names it by the ID it has in PublicRes.xml, and a
    // mismatch would leave the text without a font.
    EXPECT_STREQ(objects[1].attribute("Font").value(), fonts[0].attribute("ID").value());

    // The page images read back as before, the plain second page too.
    EXPECT_EQ(pageCountOf(path), 2u);
    Image first = load(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(infoOf(first.get()).width, 254u);
    EXPECT_EQ(infoOf(first.get()).height, 127u);
}

// A PDF writer has to turn the words down with an error instead of silently saving the page
// without them. Both refused calls use the same writer, and neither may count as a page.
TEST(OfdText, WritersWithoutATextLayerRefuseWords) {
    const std::string path = testFolder() + "words.pdf";
    Image page = makeImage(2, 32, 32, 256, 200);
    const VLImgFmtTextBox word{"Invoice", 1, 1, 10, 10};
    VLImgFmtWriter writer = nullptr;
    ASSERT_EQ(VLImgFmt_OpenImageWriter(path.c_str(), 0, &writer), 0);
    EXPECT_EQ(VLImgFmt_SaveImageToWriterWithText(writer, page.get(), nullptr, &word, 1),
              VLIMGFMT_FORMAT_ERROR);
    EXPECT_EQ(VLImgFmt_SaveImageToWriterWithText(writer, page.get(), nullptr, nullptr, 1), 3);
    EXPECT_EQ(VLImgFmt_CloseImageWriter(writer), VLIMGFMT_FORMAT_ERROR); // no page was taken
}

} // namespace
