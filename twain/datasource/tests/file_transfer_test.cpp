// File transfer (as the driver's bytes, as the driver's own file, converted by the driver) and the
// custom source data round trip.
#include "ds_harness.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace dstest {
namespace {

namespace fs = std::filesystem;
// The longest wait for the driver to come to rest, in milliseconds; running into it fails the
// test.
constexpr int kIdleLimitMs = 10000;

// Shared steps of the file transfer tests: openForFiles brings the source to the point where a
// page is ready, transfer asks for it once, and the other helpers look at what reached the disk.
class FileTransferTest : public DataSourceTest {
protected:
    // TMPDIR must be set and end in a slash, because the name is appended as it is: "/tmp/run/"
    // becomes "/tmp/run/out".
    std::string folder() { return std::string(std::getenv("TMPDIR")) + "out"; }

    // The file mechanism and the file name are set before the source is enabled, since TWAIN
    // settles them while the source is merely open. It returns nothing because the ASSERT macros
    // can only be used in a void function.
    void openForFiles(ScannerSetup setup, const std::string& fileName, TW_UINT16 format) {
        openWith(setup);
        fs::create_directories(folder());
        ASSERT_EQ(app.setUInt16Cap(ICAP_XFERMECH, TWSX_FILE), TWRC_SUCCESS);
        TW_SETUPFILEXFER fileSetup{};
        std::strcpy(fileSetup.FileName, fileName.c_str());
        fileSetup.Format = format;
        ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &fileSetup), TWRC_SUCCESS);
        ASSERT_EQ(app.enable(false), TWRC_SUCCESS);
        ASSERT_EQ(app.waitForNotification(), MSG_XFERREADY);
        // Scanning has come to rest before the test goes on, so the page counts are settled and a
        // failure armed afterwards is met by the transfer.
        ASSERT_EQ(vlsane_test_wait_idle(kIdleLimitMs), 0);
    }
    TW_UINT16 transfer() { return app.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr); }
    // A directory is listed in no particular order, so the names are sorted to compare with a
    // fixed list. Listing a folder that does not exist throws, so a caller that may have none
    // checks first.
    std::vector<std::string> filesIn(const std::string& where) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(where))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Gives the page number found in the file's picture, or -1 when no mark can be read, which no
    // expected page number equals.
    int pageMarkOf(const std::string& path) {
        const std::vector<std::uint8_t> bytes = readAll(path);
        int page = 0, side = 0;
        return vlsane_test_read_page_mark(bytes.data(), bytes.size(), &page, &side) == 0 ? page : -1;
    }
};

// The two ways a page can come from the driver: as bytes the source writes out itself, or as a
// file the driver has already written.
struct DeliveryCase {
    const char* name;
    bool driverWritesFiles;
};

// Lets GoogleTest print the case by its name in messages instead of dumping the bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const DeliveryCase& c) {
    return out << c.name;
}

class BmpDeliveryTest : public FileTransferTest, public ::testing::WithParamInterface<DeliveryCase> {};

// Both ways of delivery must end in the same result: a single BMP of page 1 under the requested
// name.
TEST_P(BmpDeliveryTest, BmpLandsUnderTheNameTheApplicationSet) {
    ScannerSetup setup;
    setup.fileImages = GetParam().driverWritesFiles;
    const std::string target = folder() + "/page.bmp";
    openForFiles(setup, target, TWFF_BMP);
    EXPECT_EQ(transfer(), TWRC_XFERDONE);
    const std::vector<std::uint8_t> bytes = readAll(target);
    // A BMP begins with a 14 byte file header and a 40 byte info header, 54 together, so a larger
    // file also has something after its headers.
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(pageMarkOf(target), 1);
    EXPECT_EQ(filesIn(folder()), std::vector<std::string>{"page.bmp"}) << "no staging file left";
    // A file with mode 0600, as temporary files usually have, fails here; one with mode 0644
    // passes.
    EXPECT_NE(fs::status(target).permissions() & fs::perms::others_read, fs::perms::none)
        << "a page file, not a private temporary one";
    // The doubled backslashes make the search look for the characters \r\n as written out in the
    // journal, not for a real line end.
    EXPECT_TRUE(journalHas("page.bmp: status = 1(Fail: 0x0)\\r\\n")) << journal();
    TW_UINT16 count = 0;
    EXPECT_EQ(app.endXfer(&count), TWRC_SUCCESS);
    // Two pages were waiting, and ending this transfer leaves one.
    EXPECT_EQ(count, 1);
}

INSTANTIATE_TEST_SUITE_P(Driver, BmpDeliveryTest,
                         ::testing::Values(DeliveryCase{"Bytes", false}, DeliveryCase{"OwnFile", true}),
                         [](const ::testing::TestParamInfo<DeliveryCase>& info) {
                             // The name becomes the last part of the test's name, so it may hold
                             // only letters and digits (GoogleTest also warns against underscores)
                             // and must differ from the other cases.
                             return std::string(info.param.name);
                         });

// A copy would leave the driver's own file behind, so the whole tree under TMPDIR is searched for
// a second BMP.
TEST_F(FileTransferTest, DriversOwnFileIsMovedNotCopied) {
    ScannerSetup setup;
    setup.fileImages = true;
    const std::string target = folder() + "/moved.bmp";
    openForFiles(setup, target, TWFF_BMP);
    ASSERT_EQ(transfer(), TWRC_XFERDONE);
    EXPECT_TRUE(journalHas("Map file to " + target + "\\r\\n"));
    // The driver's files live in its own folder under TMPDIR; none of them is left there.
    for (const auto& entry : fs::recursive_directory_iterator(std::getenv("TMPDIR"))) {
        // The target lies under TMPDIR too and is met by the search, so it is the one BMP allowed.
        if (entry.is_regular_file() && entry.path().extension() == ".bmp") {
            EXPECT_EQ(entry.path().string(), target);
        }
    }
}

class ConvertedDeliveryTest : public FileTransferTest, public ::testing::WithParamInterface<DeliveryCase> {};

// The driver converts from a BMP file, so the page is staged first in either way of delivery. Only
// the JPEG may remain under the requested name.
TEST_P(ConvertedDeliveryTest, JpegIsMadeByTheDriverFromAStagedBmp) {
    ScannerSetup setup;
    setup.fileImages = GetParam().driverWritesFiles;
    const std::string target = folder() + "/page.jpg";
    openForFiles(setup, target, TWFF_JFIF);
    // A stale file of the old staging name can no longer stand in for the source of the conversion.
    std::ofstream(target + ".src") << "stale";
    EXPECT_EQ(transfer(), TWRC_XFERDONE);
    const std::vector<std::uint8_t> bytes = readAll(target);
    ASSERT_GT(bytes.size(), 2u);
    // FF D8 is the marker every JPEG starts with; a staged BMP put in place by mistake would start
    // with "BM".
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8) << "a JPEG, not the BMP";
    // The stale file is still there, so the staging neither used nor cleaned up that name. The
    // extra parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(filesIn(folder()), (std::vector<std::string>{"page.jpg", "page.jpg.src"}));
    EXPECT_TRUE(journalHas("convertImage("));
    EXPECT_TRUE(journalHas("page.jpg: status = 1(Fail: 0x0)\\r\\n"));
}

INSTANTIATE_TEST_SUITE_P(Driver, ConvertedDeliveryTest,
                         ::testing::Values(DeliveryCase{"Bytes", false}, DeliveryCase{"OwnFile", true}),
                         [](const ::testing::TestParamInfo<DeliveryCase>& info) {
                             return std::string(info.param.name);
                         });

// One cause of a failed transfer: either the folder cannot be made or the driver refuses the
// conversion.
struct FailureCase {
    const char* name;
    bool driverWritesFiles;
    TW_UINT16 format;
    bool blockedFolder;            // the target's folder cannot exist: a file stands in its path
    const char* failingDriverCall; // made to fail once; null: none
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
    return out << c.name;
}

class FailedFileTransferTest : public FileTransferTest, public ::testing::WithParamInterface<FailureCase> {};

// After a failure three things must hold: the application is told of a write error, the disk shows
// no trace, and the page can still be fetched.
TEST_P(FailedFileTransferTest, LeavesNoFileAndKeepsThePageQueued) {
    const FailureCase& c = GetParam();
    ScannerSetup setup;
    setup.fileImages = c.driverWritesFiles;
    const std::string where = c.blockedFolder ? folder() + "/plain-file/deeper" : folder();
    const std::string target = where + "/page.out";
    openForFiles(setup, target, c.format);
    // Written after openForFiles, which creates the folder this file goes into. A plain file where
    // a folder is needed makes creating "deeper" impossible.
    if (c.blockedFolder) std::ofstream(folder() + "/plain-file") << "in the way";
    if (c.failingDriverCall) {
        // Armed for a single call, so the second transfer below meets a driver that works again.
        ASSERT_EQ(vlsane_test_set_status(c.failingDriverCall, 9, 1), 0);
    }
    EXPECT_EQ(transfer(), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_FILEWRITEERROR);
    EXPECT_FALSE(fs::exists(target));
    // In the blocked cases the folder does not exist and listing it would throw.
    if (fs::is_directory(where)) {
        EXPECT_TRUE(filesIn(where).empty());
    }
    // Both pages still wait: a failed transfer must not use one up.
    EXPECT_EQ(app.pendingCount(), 2) << "the page is still the driver's";
    // The same page goes through once the cause is gone.
    if (!c.blockedFolder) {
        EXPECT_EQ(transfer(), TWRC_XFERDONE);
        const std::vector<std::uint8_t> bytes = readAll(target);
        ASSERT_GT(bytes.size(), 2u);
        // The unblocked cases all ask for TWFF_JFIF, so the first byte of a JPEG is expected. A
        // BMP case added without a blocked folder would need another check.
        EXPECT_EQ(bytes[0], 0xFF) << "the converted page";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FailedFileTransferTest,
    ::testing::Values(FailureCase{"BytesIntoImpossibleFolder", false, TWFF_BMP, true, nullptr},
                      FailureCase{"OwnFileIntoImpossibleFolder", true, TWFF_BMP, true, nullptr},
                      FailureCase{"ConversionIntoImpossibleFolder", false, TWFF_JFIF, true, nullptr},
                      FailureCase{"ConversionRefusedForBytes", false, TWFF_JFIF, false, "convertImage"},
                      FailureCase{"ConversionRefusedForOwnFile", true, TWFF_JFIF, false, "convertImage"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The earlier file survives only if the target is left alone until the conversion has succeeded.
TEST_F(FileTransferTest, RefusedConversionLeavesTheFileThatWasThere) {
    const std::string target = folder() + "/page.out";
    openForFiles(ScannerSetup{}, target, TWFF_JFIF);
    std::ofstream(target) << "an earlier page";
    ASSERT_EQ(vlsane_test_set_status("convertImage", 9, 1), 0);
    EXPECT_EQ(transfer(), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_FILEWRITEERROR);
    const std::vector<std::uint8_t> bytes = readAll(target);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "an earlier page");
    EXPECT_EQ(filesIn(folder()).size(), 1u) << "nothing left beside it";
}

// A failure while the page's bytes are being written, caused by one wrong answer of the image
// itself.
struct WriteFailureCase {
    const char* name;
    TW_UINT16 format;
    const char* failingImageCall; // made to fail once
    // Handed to vlsane_test_set_status as the answer of the failing call, so its meaning depends
    // on which call that is.
    int status;                   // for "totalSize": the size it answers
};

std::ostream& operator<<(std::ostream& out, const WriteFailureCase& c) {
    return out << c.name;
}

class FailedPageWriteTest : public FileTransferTest,
                            public ::testing::WithParamInterface<WriteFailureCase> {};

// The new page must be complete before it takes the place of the old file: a half-written one may
// neither replace it nor stay in the folder.
TEST_P(FailedPageWriteTest, LeavesTheEarlierFileAndNoTemporaryBesideIt) {
    const WriteFailureCase& c = GetParam();
    const std::string target = folder() + "/page.out";
    openForFiles(ScannerSetup{}, target, c.format);
    std::ofstream(target) << "an earlier page";
    ASSERT_EQ(vlsane_test_set_status(c.failingImageCall, c.status, 1), 0);
    EXPECT_EQ(transfer(), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_FILEWRITEERROR);
    const std::vector<std::uint8_t> bytes = readAll(target);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "an earlier page");
    EXPECT_EQ(filesIn(folder()), std::vector<std::string>{"page.out"}) << "no temporary left";
    EXPECT_EQ(app.pendingCount(), 2) << "the page is still the driver's";
    // The wrong answer was armed for one call only, so this attempt succeeds and replaces the
    // earlier page.
    EXPECT_EQ(transfer(), TWRC_XFERDONE) << "the same page goes through once the cause is gone";
    EXPECT_EQ(filesIn(folder()), std::vector<std::string>{"page.out"});
}

// 0x7FFFFFFF claims 2147483647 bytes, far more than the image holds, so the writing runs out of
// data. The staged case meets this while writing the BMP that the conversion would start from.
INSTANTIATE_TEST_SUITE_P(
    Causes, FailedPageWriteTest,
    ::testing::Values(WriteFailureCase{"BmpWithNoBytes", TWFF_BMP, "chunkAt", 1},
                      // Every byte the image has is written before the missing ones fail it.
                      WriteFailureCase{"BmpCutShort", TWFF_BMP, "totalSize", 0x7FFFFFFF},
                      WriteFailureCase{"StagedBmpCutShort", TWFF_JFIF, "totalSize", 0x7FFFFFFF}),
    [](const ::testing::TestParamInfo<WriteFailureCase>& info) { return std::string(info.param.name); });

// Setting a file changes what MSG_GET answers but not what MSG_GETDEFAULT answers.
TEST_F(FileTransferTest, SetupDefaultStaysBmpAfterASet) {
    openWith(ScannerSetup{});
    TW_SETUPFILEXFER setup{};
    std::strcpy(setup.FileName, "/somewhere/scan.tif");
    setup.Format = TWFF_TIFF;
    setup.VRefNum = 3;
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    TW_SETUPFILEXFER answer{};
    // A value that differs from the 3 set above, to show that MSG_GETDEFAULT neither fills in the
    // current number nor clears the field.
    answer.VRefNum = 9;
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, &answer), TWRC_SUCCESS);
    EXPECT_STREQ(answer.FileName, "VLTwain.bmp");
    EXPECT_EQ(answer.Format, TWFF_BMP);
    EXPECT_EQ(answer.VRefNum, 9) << "left as passed";
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &answer), TWRC_SUCCESS);
    EXPECT_STREQ(answer.FileName, "/somewhere/scan.tif");
    EXPECT_EQ(answer.Format, TWFF_TIFF);
    EXPECT_EQ(answer.VRefNum, 3);
}

// A reset drops the name and format set before and chooses a new file, which the application
// learns only by asking with MSG_GET.
TEST_F(FileTransferTest, SetupResetNamesANewTemporaryFile) {
    openWith(ScannerSetup{});
    TW_SETUPFILEXFER setup{};
    std::strcpy(setup.FileName, "/somewhere/scan.tif");
    setup.Format = TWFF_TIFF;
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    TW_SETUPFILEXFER untouched{};
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, &untouched), TWRC_SUCCESS);
    EXPECT_STREQ(untouched.FileName, "") << "the application's record is not written";
    TW_SETUPFILEXFER answer{};
    ASSERT_EQ(app.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &answer), TWRC_SUCCESS);
    EXPECT_EQ(answer.Format, TWFF_BMP);
    const fs::path name(answer.FileName);
    // parent_path drops the trailing slash that TMPDIR has, so it is put back before comparing.
    EXPECT_EQ(name.parent_path().string() + "/", std::string(std::getenv("TMPDIR")));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // name begins with "VL".
    EXPECT_EQ(name.filename().string().rfind("VL", 0), 0u);
    // The file must already exist and not just be named.
    EXPECT_TRUE(fs::exists(name));
}

// ---- Custom source data ----

using CustomDataTest = DataSourceTest;

TEST_F(CustomDataTest, DataSetIsTheDataGotBack) {
    openWith(ScannerSetup{});
    // The zero in the middle shows whether the data is treated as bytes: text functions would stop
    // after 16 characters, while sizeof counts 22 with both zeros.
    const char text[] = "scanner settings\0tail";
    TW_CUSTOMDSDATA data{};
    data.InfoLength = sizeof text;
    data.hData = applicationBlock(text, sizeof text);
    ASSERT_EQ(app.call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &data), TWRC_SUCCESS);
    // The source must unlock the block as often as it locked it, since the application frees it
    // next.
    EXPECT_EQ(MemoryTracker::lockCount(data.hData), 0u);
    // Freed before the data is asked for, so the answer below cannot lean on the application's
    // block.
    MemoryTracker::free(data.hData);
    EXPECT_TRUE(journalHas("vorlan_ds::customDataSet = 16\\r\\n"));

    TW_CUSTOMDSDATA answer{};
    ASSERT_EQ(app.call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &answer), TWRC_SUCCESS);
    ASSERT_EQ(answer.InfoLength, sizeof text);
    ASSERT_NE(fieldValue(answer.hData), nullptr);
    const auto* bytes = static_cast<const char*>(MemoryTracker::lock(answer.hData));
    EXPECT_EQ(std::memcmp(bytes, text, sizeof text), 0);
    MemoryTracker::unlock(answer.hData);
    // The block in an answer belongs to the application, which frees it.
    MemoryTracker::free(answer.hData);
}

TEST_F(CustomDataTest, GetWithoutDriverDataLeavesTheRecordAsPassed) {
    openWith(ScannerSetup{});
    TW_CUSTOMDSDATA answer{};
    // A value the source would not arrive at by itself, to show that the record is untouched
    // although the call succeeds.
    answer.InfoLength = 42;
    ASSERT_EQ(app.call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &answer), TWRC_SUCCESS);
    EXPECT_EQ(answer.InfoLength, 42u);
    EXPECT_EQ(fieldValue(answer.hData), nullptr);
}

// A length of 100 with no handle is refused by the source itself; the journal shows that the
// driver was not called.
TEST_F(CustomDataTest, SetWithoutABlockForItsLengthIsRefused) {
    openWith(ScannerSetup{});
    TW_CUSTOMDSDATA data{};
    data.InfoLength = 100;
    EXPECT_EQ(app.call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &data), TWRC_FAILURE);
    EXPECT_EQ(app.condition(), TWCC_BADVALUE);
    EXPECT_FALSE(journalHas("setCustomData("));
}

} // namespace
} // namespace dstest
