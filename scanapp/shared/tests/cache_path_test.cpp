/*
 * Checks where the page cache lies and which pages count as being in it. The folder tests run in
 * private user folders: they write a user-dirs.dirs or config.ini file first and then ask for the
 * path, which falls back to a folder under the documents folder when nothing usable is stored. The
 * page tests compare plain path strings and need no files.
 */
#include "CachePath.h"

#include "config_test_support.h"

#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>

namespace {

class CacheFolder : public PrivateFoldersTest {
protected:
    std::string documents() const { return folders.home() + "/Documents/"; }
};

TEST_F(CacheFolder, DefaultsToTheProgramsCacheInTheDocumentsFolder) {
    EXPECT_EQ(getCachePath().toStdString(), documents() + "scanapp_shared_tests/Cache/");
}

TEST_F(CacheFolder, DefaultFollowsTheDocumentsFolderOfTheUserDirectories) {
    // The temporary stream is closed at the end of this statement, so the line is on disk before
    // the path is asked for. $HOME has to be expanded to the private home folder.
    std::ofstream(folders.configHome() + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EXPECT_EQ(getCachePath().toStdString(), folders.home() + "/Dokumente/scanapp_shared_tests/Cache/");
}

struct StoredCase {
    const char* label;
    const char* fileBytes;
    const char* expected; // null: the default
};

void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.label;
}

class StoredCacheFolder : public CacheFolder, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredCacheFolder, IsReadAsStored) {
    writeConfigBytes(GetParam().fileBytes);
    // Only the chosen operand is evaluated, so a null expected value is never turned into a
    // std::string.
    const std::string expected =
        GetParam().expected ? GetParam().expected : documents() + "scanapp_shared_tests/Cache/";
    EXPECT_EQ(getCachePath().toStdString(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoredCacheFolder,
    testing::Values(StoredCase{"stored", "[save]\r\ncachePath=/data/scans/Cache/\r\n", "/data/scans/Cache/"},
                    // taken exactly as stored, not standardised again
                    StoredCase{"as stored", "[save]\r\ncachePath=/data//x\\Cache\r\n", "/data//x\\Cache"},
                    StoredCase{"other key only", "[save]\r\nautoSave=1\r\n", nullptr},
                    StoredCase{"empty value", "[save]\r\ncachePath=\r\n", nullptr}));

struct PageCase {
    const char* page;
    const char* cache;
    bool isCache;
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << '"' << c.page << "\" in \"" << c.cache << '"';
}

class PageInCache : public testing::TestWithParam<PageCase> {};

TEST_P(PageInCache, CountsAsUnsavedOnlyInsideTheCacheFolder) {
    EXPECT_EQ(isCachePage(QString::fromUtf8(GetParam().page), QString::fromUtf8(GetParam().cache)),
              GetParam().isCache);
}

// The comparison respects case, so /h/documents is not /h/Documents. An empty cache folder holds
// no page; as a bare prefix it would match every path.
INSTANTIATE_TEST_SUITE_P(
    Paths, PageInCache,
    testing::Values(PageCase{"/h/Documents/VorlaScan2/Cache/a.jpg", "/h/Documents/VorlaScan2/Cache/", true},
                    PageCase{"/h/Documents/VorlaScan2/Cache/sub/a.jpg", "/h/Documents/VorlaScan2/Cache/",
                             true},
                    PageCase{"/h/Documents/VorlaScan2/a.jpg", "/h/Documents/VorlaScan2/Cache/", false},
                    PageCase{"/h/documents/VorlaScan2/Cache/a.jpg", "/h/Documents/VorlaScan2/Cache/", false},
                    // a folder stored without its separator does not take in its neighbours
                    PageCase{"/d/CacheOld/a.jpg", "/d/Cache", false},
                    PageCase{"/d/Cache/a.jpg", "/d/Cache", true}, PageCase{"/d/a.jpg", "", false}));

} // namespace
