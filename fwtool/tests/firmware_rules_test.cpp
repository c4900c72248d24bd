/*
 * Pins down the rules that decide which firmware may go onto which scanner. A version string gives
 * a device type, a server's list is filtered and sorted against the current version, and a local
 * file is judged by the name it carries. The helpers around a download are checked as well:
 * digest, percentage and target path. The functions are called directly with plain values, so no
 * scanner, window or server is needed, and only the digest test touches the disk.
 */
#include "FirmwareRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct DevTypeCase {
    const char* firmware;
    const char* devType;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the struct. Without it a failing row would be reported as raw bytes.
void PrintTo(const DevTypeCase& c, std::ostream* os) {
    *os << '"' << c.firmware << '"';
}

class DeviceType : public testing::TestWithParam<DevTypeCase> {};

TEST_P(DeviceType, FollowsTheFirmwareNumber) {
    EXPECT_EQ(firmwareToDevType(QString::fromUtf8(GetParam().firmware)),
              QString::fromUtf8(GetParam().devType));
}

// Both ends of a range belong to it: A1220 and A1230 have a type, A1231 has none. B0429 opens a
// range without an upper end, so B0500 falls into it too. An empty type is the answer for other
// models, for a lower-case r and for a number with one digit too few or too many.
INSTANTIATE_TEST_SUITE_P(Numbers, DeviceType,
                         testing::Values(DevTypeCase{"R5393A1225", "R5393/A1220-A1230"},
                                         DevTypeCase{"R5393A1220", "R5393/A1220-A1230"},
                                         DevTypeCase{"R6393A1230", "R6393/A1220-A1230"},
                                         DevTypeCase{"R6393B0330", "R6393/B0326-B0334"},
                                         DevTypeCase{"R5393B0400", ""}, DevTypeCase{"R5393A1231", ""},
                                         DevTypeCase{"R5393B0429", "R5393/B0429-"},
                                         DevTypeCase{"R5393B0500", "R5393/B0429-"},
                                         DevTypeCase{"R8393B0001", "R8393/"}, DevTypeCase{"R7393B0500", ""},
                                         DevTypeCase{"R5403B0500", ""}, DevTypeCase{"R8703B0500", ""},
                                         DevTypeCase{"R5394B0500", ""}, DevTypeCase{"r5393B0500", ""},
                                         DevTypeCase{"R5393B050", ""}, DevTypeCase{"R5393B05000", ""},
                                         DevTypeCase{"", ""}));

TEST(NewerFirmwareEntries, KeepsOnlyNewerVersionsGreatestFirst) {
    std::vector<FirmwareEntry> server = {{"R5393B0600", "u6", "m6"},
                                         {"R5393B0400", "u4", "m4"},
                                         {"R5393B1000", "u10", "m10"},
                                         {"R5393B0500", "u5", "m5"}};
    // B0400 is older and B0500 equals the current version, so both are dropped. B1000 comes before
    // B0600 although the server sent them the other way round.
    auto kept = newerFirmwareEntries(QStringLiteral("R5393B0500"), server);
    // Fatal on purpose: the lines below index the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].version, "R5393B1000");
    EXPECT_EQ(kept[0].url, "u10");
    EXPECT_EQ(kept[1].version, "R5393B0600");
    EXPECT_EQ(kept[1].md5, "m6");
}

TEST(NewerFirmwareEntries, PrefixIsSmallerAndEqualVersionsKeepTheServersOrder) {
    std::vector<FirmwareEntry> server = {
        {"R5393B06", "short", ""}, {"R5393B0600", "first", ""}, {"R5393B0600", "second", ""}};
    // The current version is a prefix of all three, so all three count as newer. R5393B06 is in
    // turn a prefix of R5393B0600 and therefore goes last, although the server listed it first.
    // The two equal versions may not swap, so the sort has to be stable.
    auto kept = newerFirmwareEntries(QStringLiteral("R5393B0"), server);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].url, "first");
    EXPECT_EQ(kept[1].url, "second");
    EXPECT_EQ(kept[2].url, "short");
}

struct LocalFileCase {
    const char* firmware;
    const char* stem;
    LocalFirmwareCheck check;
};

void PrintTo(const LocalFileCase& c, std::ostream* os) {
    *os << c.firmware << " / " << c.stem;
}

class LocalFirmwareFile : public testing::TestWithParam<LocalFileCase> {};

TEST_P(LocalFirmwareFile, IsJudgedByItsName) {
    EXPECT_EQ(
        checkLocalFirmwareFile(QString::fromUtf8(GetParam().firmware), QString::fromUtf8(GetParam().stem)),
        GetParam().check);
}

// B0430, B0500 and B0600 share one device type, so the version alone decides between them, and an
// equal version is refused like an older one. B0400 is older as well but yields Mismatch, which
// shows that the type is judged before the version.
INSTANTIATE_TEST_SUITE_P(
    Files, LocalFirmwareFile,
    testing::Values(LocalFileCase{"R5393B0500", "R5393B0430", LocalFirmwareCheck::NotNewer},
                    // B0400 lies outside every upgradable range: its type is empty
                    LocalFileCase{"R5393B0500", "R5393B0400", LocalFirmwareCheck::Mismatch},
                    LocalFileCase{"R5393B0500", "R5393B0500", LocalFirmwareCheck::NotNewer},
                    LocalFileCase{"R5393B0500", "R5393B0600", LocalFirmwareCheck::Accept},
                    LocalFileCase{"R5393B0500", "R6393A1225", LocalFirmwareCheck::Mismatch},
                    LocalFileCase{"R5393B0500", "firmware", LocalFirmwareCheck::Mismatch}));

TEST(FileMd5, IsLowerCaseHexOfTheContentAndOfNothingForAMissingFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("fw.zip"));
    // Nothing has been written yet, and the digest is that of zero bytes. A caller therefore can't
    // tell a missing file from an empty one by this result.
    EXPECT_EQ(fileMd5Hex(path), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    // Closing flushes the buffered bytes; before that the function could still find the file
    // empty.
    file.close();
    EXPECT_EQ(fileMd5Hex(path), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

TEST(DownloadPercent, IsTruncatedAndUnknownWhileTheTotalIsZero) {
    // The total comes first: 99 of 200 is 49.5 percent, cut down to 49.
    EXPECT_EQ(downloadPercent(200, 99), 49);
    EXPECT_EQ(downloadPercent(200, 200), 100);
    EXPECT_EQ(downloadPercent(0, 50), -1);
}

TEST(FirmwareDownloadPath, CarriesTheUrlsSuffix) {
    EXPECT_EQ(firmwareDownloadPath("/tmp/d", "http://h/fw/R5393B0600.zip"),
              "/tmp/d/{644759d6-7e4e-47c7-b42e-5105bb2de4a3}.zip");
    // A slash at the end of the folder is not doubled, and a URL without a suffix leaves a bare
    // dot at the end of the name.
    EXPECT_EQ(firmwareDownloadPath("/tmp/d/", "http://h/fw/download"),
              "/tmp/d/{644759d6-7e4e-47c7-b42e-5105bb2de4a3}.");
}

} // namespace
