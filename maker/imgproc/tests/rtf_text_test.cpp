// Recognised text as RTF: control characters escaped, other scripts as Unicode escapes.
#include "rtf_text.h"

#include <gtest/gtest.h>

namespace {

// Cuts the header and the closing brace off, so the cases compare only the escaped text. The text
// starts after the six characters of the font size word; the end is searched from the back because
// the text may hold escaped braces of its own.
std::string body(const std::vector<std::string>& pages) {
    const std::string document = vl::imgproc::rtfDocument(pages);
    const size_t start = document.find("\\fs22 ") + 6;
    return document.substr(start, document.rfind('}') - start);
}

struct RtfCase {
    const char* name;
    const char* text;
    const char* rtf;
};

void PrintTo(const RtfCase& c, std::ostream* out) {
    *out << c.name;
}

class RtfText : public ::testing::TestWithParam<RtfCase> {};

TEST_P(RtfText, IsEscapedAsRtfReadersExpect) {
    EXPECT_EQ(body({GetParam().text}), GetParam().rtf);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfText,
    ::testing::Values(RtfCase{"Ascii", "Total 42", "Total 42"},
                      RtfCase{"ControlCharactersOfRtf", "a\\b {c}", "a\\\\b \\{c\\}"},
                      RtfCase{"LinesBecomeParagraphs", "one\ntwo\n", "one\\par\r\ntwo\\par\r\n"},
                      RtfCase{"Tabs", "a\tb", "a\\tab b"},
                      RtfCase{"ChineseAsSignedUnicode", "\xE5\x8F\x91\xE7\xA5\xA8", "\\u21457?\\u31080?"},
                      RtfCase{"AboveSignedRange", "\xEF\xBC\x8C", "\\u-244?"},
                      RtfCase{"BeyondTheFirstPlaneAsSurrogates", "\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},
                      RtfCase{"MalformedBytes",
                              "a\xFF"
                              "b",
                              "a\\u-3?b"},
                      RtfCase{"OtherControlBytesDropped",
                              "a\x01"
                              "b\r",
                              "ab"}),
    [](const ::testing::TestParamInfo<RtfCase>& info) { return std::string(info.param.name); });

TEST(RtfDocument, SeparatesPagesWithPageBreaksAndIsOneGroup) {
    const std::string document = vl::imgproc::rtfDocument({"first", "second"});
    // Searching backwards from position 0 can match only at the very start.
    EXPECT_EQ(document.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(document.find("first\\page\r\nsecond"), std::string::npos);
    int depth = 0;
    for (size_t i = 0; i < document.size(); ++i) {
        if (document[i] == '\\') {
            // Skips the character after a backslash, so an escaped brace does not count as a
            // group.
            ++i;
            continue;
        }
        depth += document[i] == '{' ? 1 : document[i] == '}' ? -1 : 0;
        ASSERT_GE(depth, 0);
    }
    // Every group that was opened is closed again; the check in the loop rules out a closing brace
    // before its opening one.
    EXPECT_EQ(depth, 0);
}

} // namespace
