/*
 * Checks the recorded code page through the C calls. The value outlives each test, so the first
 * one, which expects 0 before any start, must not run after a test that leaves one set.
 */
#include <lang.h>

#include <gtest/gtest.h>

TEST(Lang, NoCodePageIsRecordedBeforeTheApplicationSetsOne) {
    EXPECT_EQ(lang_get_code_page(), 0);
    EXPECT_EQ(lang_initialize(0), 0);
    EXPECT_EQ(lang_get_code_page(), 0);
}

TEST(Lang, TheLastCodePageSetIsTheOneRecorded) {
    ASSERT_EQ(lang_initialize(0), 0);
    EXPECT_EQ(lang_set_code_page(LANG_CODE_PAGE_CHINESE), 0);
    EXPECT_EQ(lang_get_code_page(), 936);
    EXPECT_EQ(lang_set_code_page(LANG_CODE_PAGE_ENGLISH), 0);
    EXPECT_EQ(lang_get_code_page(), 20127);
}

TEST(Lang, InitialisingAgainForgetsTheRecordedCodePage) {
    lang_set_code_page(LANG_CODE_PAGE_ENGLISH);
    ASSERT_EQ(lang_initialize(0), 0);
    EXPECT_EQ(lang_get_code_page(), 0);
}
