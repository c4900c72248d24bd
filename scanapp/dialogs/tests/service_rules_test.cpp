// The widget-free rules of the service dialogs and the upgrade: cache figures, the folder walk,
// cache folder choice, package names, old packages, and the launcher's copy and start.
#include "ServiceFiles.h"
#include "UpgraderLaunch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>

namespace {

// Creates the parent folders first, so a test can name a nested path directly. The file is closed,
// and its content flushed, when the function returns. A failed ASSERT leaves only this helper; the
// calling test goes on with the file missing.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// A file that cannot be opened reads the same as an empty one, so a comparison with non-empty
// content also shows that the file exists.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct FiguresCase {
    std::uint64_t bytes;
    const char* size;
    const char* unit;
    const char* exact;
};

// The unit moves up only above 1024, not at it: 1024 stays "1024.00 B", while 1025 / 1024 rounds
// to "1.00 KB". 1234567 / 1048576 is 1.177, shown as 1.18 MB. GB is the largest unit in the table,
// so 2199023255552 bytes read as 2048.00 GB instead of moving up once more.
TEST(CacheFigures, ScaleByThousandTwentyFourAndGroupTheExactCount) {
    const FiguresCase cases[] = {
        {0, "0.00", "B", "(0 Byte)"},
        {123, "123.00", "B", "(123 Byte)"},
        {1024, "1024.00", "B", "(1,024 Byte)"},
        {1025, "1.00", "KB", "(1,025 Byte)"},
        {123456, "120.56", "KB", "(123,456 Byte)"},
        {1234567, "1.18", "MB", "(1,234,567 Byte)"},
        {1073741824ull, "1024.00", "MB", "(1,073,741,824 Byte)"},
        {2199023255552ull, "2048.00", "GB", "(2,199,023,255,552 Byte)"},
    };
    for (const FiguresCase& c : cases) {
        const CacheFigures figures = cacheFigures(c.bytes);
        EXPECT_EQ(figures.size.toStdString(), c.size) << c.bytes;
        EXPECT_EQ(figures.unit.toStdString(), c.unit) << c.bytes;
        EXPECT_EQ(figures.bytes.toStdString(), c.exact) << c.bytes;
    }
}

TEST(CacheFolderWalk, CountsPlainFilesBelowTheFolderAndSkipsHiddenFilesAndLinks) {
    QTemporaryDir root;
    const QString cache = root.path() + "/Cache";
    writeFile(cache + "/a.jpg", QByteArray(100, 'a'));
    writeFile(cache + "/sub/b.jpg", QByteArray(20, 'b'));
    writeFile(cache + "/.hidden", QByteArray(1000, 'h'));
    // The hidden rule is about files, not folders: the walk still enters a hidden folder and
    // counts the plain file in it.
    writeFile(cache + "/.hiddenFolder/c.jpg", QByteArray(3, 'c'));
    writeFile(root.path() + "/outside/big.bin", QByteArray(5000, 'x'));
    // A loop back to the folder itself and a link to a folder outside: neither is followed.
    ASSERT_TRUE(QFile::link(cache, cache + "/sub/loop"));
    // Following this link would add 5000 bytes, and following the next one another 5000, so either
    // mistake shows in the total.
    ASSERT_TRUE(QFile::link(root.path() + "/outside", cache + "/outsideLink"));
    ASSERT_TRUE(QFile::link(root.path() + "/outside/big.bin", cache + "/fileLink"));
    // 100 + 20 + 3 bytes from a.jpg, sub/b.jpg and .hiddenFolder/c.jpg; the 1000 bytes of .hidden
    // are left out.
    EXPECT_EQ(folderByteSize(cache), 123u);
    EXPECT_EQ(folderFileCount(cache), 3u);
    // A missing folder counts as empty and is not an error.
    EXPECT_EQ(folderByteSize(root.path() + "/missing"), 0u);
    EXPECT_EQ(folderFileCount(root.path() + "/missing"), 0u);
}

TEST(CacheFolderWalk, RemovalTakesTheFolderWithHiddenFilesButNotWhatLinksPointTo) {
    QTemporaryDir root;
    const QString cache = root.path() + "/Cache/";
    writeFile(cache + "a.jpg", "a");
    writeFile(cache + ".hidden", "h");
    writeFile(root.path() + "/keep/precious.txt", "keep");
    // Removal has to delete links as links. Following this one would destroy precious.txt, and
    // following the next would lead back into the folder being removed.
    ASSERT_TRUE(QFile::link(root.path() + "/keep", cache + "keepLink"));
    ASSERT_TRUE(QFile::link(root.path() + "/Cache", cache + "loop"));
    EXPECT_TRUE(removeFolderTree(cache));
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/Cache"));
    EXPECT_EQ(readFile(root.path() + "/keep/precious.txt"), "keep");
}

// A cache folder that is itself a link, named with or without its final separator, is neither
// walked nor removed; what it points to stays byte for byte.
TEST(CacheFolderWalk, AFolderThatIsALinkIsNeitherCountedNorRemoved) {
    QTemporaryDir root;
    writeFile(root.path() + "/Photos/holiday.jpg", "\xff\xd8 holiday");
    writeFile(root.path() + "/Photos/2024/album.png", "album");
    ASSERT_TRUE(QFile::link(root.path() + "/Photos", root.path() + "/Cache"));
    // Both spellings matter because a path ending in a separator resolves to the folder behind the
    // link, so a link check on the unchanged text would see an ordinary folder.
    for (const QString& cache : {root.path() + "/Cache/", root.path() + "/Cache"}) {
        EXPECT_TRUE(isFolderLink(cache));
        EXPECT_EQ(folderByteSize(cache), 0u);
        EXPECT_EQ(folderFileCount(cache), 0u);
        // The refusal is reported as false, so a caller can tell it from a removal that worked.
        EXPECT_FALSE(removeFolderTree(cache));
        EXPECT_EQ(readFile(root.path() + "/Photos/holiday.jpg"), "\xff\xd8 holiday");
        EXPECT_EQ(readFile(root.path() + "/Photos/2024/album.png"), "album");
        // The link itself must survive too; the second pass of the loop depends on it.
        EXPECT_TRUE(QFileInfo(root.path() + "/Cache").isSymLink());
    }
    // A real folder and a missing path are both reported as not being links.
    EXPECT_FALSE(isFolderLink(root.path() + "/Photos/"));
    EXPECT_FALSE(isFolderLink(root.path() + "/missing/"));
}

// The last part of the chosen path is compared exactly, including case. Results use forward
// slashes, collapse doubled ones and end in a separator, so "/data//Scans\sub" becomes
// "/data/Scans/sub/Cache/". A folder already named Cache is taken as it is, so choosing it again
// does not nest a second one.
TEST(CacheFolderChoice, AddsCacheUnlessTheChosenFolderIsNamedExactlyCache) {
    const std::pair<const char*, const char*> cases[] = {
        {"/data/Scans", "/data/Scans/Cache/"},
        {"/data/Scans/", "/data/Scans/Cache/"},
        {"/data/Cache", "/data/Cache/"},
        {"/data/Cache/", "/data/Cache/"},
        // A folder of the user's whose name only ends in "Cache", or another case of it, gets a
        // cache folder inside, which Clear Cache may remove.
        {"/home/u/PhotoCache", "/home/u/PhotoCache/Cache/"},
        {"/home/u/PhotoCache/", "/home/u/PhotoCache/Cache/"},
        {"/data/cache", "/data/cache/Cache/"},
        {"/data/CACHE/", "/data/CACHE/Cache/"},
        {"/data//Scans\\sub", "/data/Scans/sub/Cache/"},
        {"/", "/Cache/"},
    };
    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ(cachePathForChosenFolder(chosen).toStdString(), expected) << chosen;
}

// The path must end in the exact name Cache followed by a separator, which may be a slash or a
// backslash. "/data/Cache" is refused for lack of that separator, and "/home/u/Cache/Photos/"
// because Cache is only a parent there. The paths expected from cachePathForChosenFolder in the
// test above have the accepted form.
TEST(CacheFolderChoice, OnlyAFolderNamedExactlyCacheMayBeCleared) {
    EXPECT_TRUE(isClearableCachePath("/home/u/Documents/VorlaScan2/Cache/"));
    EXPECT_TRUE(isClearableCachePath("C:\\Scans\\Cache\\"));
    EXPECT_TRUE(isClearableCachePath("/Cache/"));
    EXPECT_FALSE(isClearableCachePath("/data/cache/"));
    EXPECT_FALSE(isClearableCachePath("/data/Cache"));
    EXPECT_FALSE(isClearableCachePath("/home/u/PhotoCache/"));
    EXPECT_FALSE(isClearableCachePath("/home/u/Photo Cache\\"));
    EXPECT_FALSE(isClearableCachePath("/home/u/Cache/Photos/"));
    EXPECT_FALSE(isClearableCachePath(""));
    EXPECT_FALSE(isClearableCachePath("/home/u/"));
}

// The suffix is what follows the last dot of the URL's file name, so pkg.tar.gz gives only "gz".
// Without a suffix the dot after the version stays, giving "1.2.3.".
TEST(PackagePath, IsTheVersionWithTheSuffixOfTheUrlInTheConfigurationFolder) {
    const QString folder = "/home/u/.config/VorlaScan2/";
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/files/setup.exe", "/home/u/.config/VorlaScan2/1.2.3.exe"},
        {"http://h/files/pkg.tar.gz", "/home/u/.config/VorlaScan2/1.2.3.gz"},
        {"http://h/files/package", "/home/u/.config/VorlaScan2/1.2.3."},
        {"", "/home/u/.config/VorlaScan2/1.2.3."},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(packagePathFor(folder, "1.2.3", url).toStdString(), expected) << url;
}

// The version becomes part of a file name, so an empty one, a path separator, ".." or a control
// character such as a newline or tab gives an empty path, which callers must check for. Single
// dots, hyphens and blanks are accepted, as in "2.0.0-beta 1".
TEST(PackagePath, AVersionThatCouldLeaveTheFolderGivesNoPath) {
    const QString folder = "/home/u/.config/VorlaScan2/";
    for (const char* version : {"", "../1.2", "..", "1/2", "1\\2", "1.2\n", "a\tb", "/etc/passwd"})
        EXPECT_TRUE(packagePathFor(folder, QString::fromLatin1(version), "http://h/p.exe").isEmpty())
            << version;
    EXPECT_FALSE(packagePathFor(folder, "2.0.0-beta 1", "http://h/p.exe").isEmpty());
}

TEST(PackageCheck, Md5IsLowerCaseHexOfTheContentAndEmptyForAMissingFile) {
    QTemporaryDir root;
    writeFile(root.path() + "/p.exe", "abc");
    EXPECT_EQ(fileMd5(root.path() + "/p.exe"), "900150983cd24fb0d6963f7d28e17f72");
    // The result for a missing file is the MD5 of zero bytes, a full 32-digit string and not an
    // empty one, so isEmpty() does not detect that case.
    EXPECT_EQ(fileMd5(root.path() + "/missing"), "d41d8cd98f00b204e9800998ecf8427e");
}

// The suffix match is case-sensitive, so 1.2.3.EXE stays. A folder named old.exe stays as well,
// because only files are candidates.
TEST(OldPackages, OnlyFilesWithTheSuffixExeExactlyAreDeleted) {
    QTemporaryDir root;
    const QString folder = root.path() + "/";
    for (const char* name : {"1.2.3.exe", "1.2.3.EXE", "1.2.3.zip", "config.ini"})
        writeFile(folder + name, "x");
    QDir().mkpath(folder + "old.exe");
    // This file lies outside the temporary folder, so QTemporaryDir does not clean it up and the
    // test removes it itself below. The random name of the temporary folder is part of the file
    // name, which keeps parallel runs apart.
    writeFile(root.path() + "/../outside-" + QFileInfo(root.path()).fileName() + ".exe", "keep");
    const QString outside = root.path() + "/../outside-" + QFileInfo(root.path()).fileName() + ".exe";
    ASSERT_TRUE(QFile::link(outside, folder + "link.exe"));
    deleteOldPackages(folder);
    EXPECT_FALSE(QFileInfo::exists(folder + "1.2.3.exe"));
    EXPECT_TRUE(QFileInfo::exists(folder + "1.2.3.EXE"));
    EXPECT_TRUE(QFileInfo::exists(folder + "1.2.3.zip"));
    EXPECT_TRUE(QFileInfo::exists(folder + "config.ini"));
    EXPECT_TRUE(QFileInfo(folder + "old.exe").isDir());
    // What the link points to must be untouched; whether link.exe itself goes is left open here.
    EXPECT_EQ(readFile(outside), "keep");
    QFile::remove(outside);
    deleteOldPackages(root.path() + "/missing"); // nothing to do, no failure
}

// The arguments form a list, not a command line, so the blank in "my pkgs" needs no quoting and
// the path stays one element.
TEST(Launcher, GetsFiveSeparateArgumentsInOrder) {
    EXPECT_EQ(launcherArguments("Scanner", "Vorla", "/home/u/my pkgs/1.2.3.exe", "english"),
              QStringList({"-appName=Scanner", "-oemName=Vorla", "-pkgpath=/home/u/my pkgs/1.2.3.exe",
                           "-type=upgrade", "-language=english"}));
    // These are the names that copying has to cover: the program and the libraries it needs beside
    // it.
    EXPECT_EQ(launcherFiles(),
              QStringList({"VLUpgradeApp", "libVLBase.so", "libVLVersion.so", "libVLVersionHttp.so"}));
}

// A program folder whose launcher is a script that writes its arguments and working folder.
struct FakeProgramFolder : ::testing::Test {
    QTemporaryDir root;
    QString program;
    QString record;

    // Builds the program folder anew for each test. It leaves out libVLVersionHttp.so, so the
    // tests that copy from it also rely on a missing library being skipped.
    void SetUp() override {
        program = root.path() + "/program/";
        record = root.path() + "/record.txt";
        // The script prints its working folder, then each argument in brackets on a line of its
        // own. It writes to a .part file and renames it at the end, so the record never appears
        // under its final name half written.
        writeFile(program + "VLUpgradeApp",
                  QStringLiteral("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > '%1.part'\n"
                                 "mv '%1.part' '%1'\n")
                      .arg(record)
                      .toUtf8());
        // A newly written file has no execute permission, and without it the script could not be
        // started.
        QFile::setPermissions(program + "VLUpgradeApp",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(program + "libVLBase.so", "base");
        writeFile(program + "libVLVersion.so", "version");
    }
    // The launcher runs as a separate process, so its record is polled for: 500 tries of 10 ms,
    // about five seconds. On a timeout the list is empty, and the caller's size check fails
    // instead of the test hanging.
    QStringList waitForRecord() {
        for (int i = 0; i < 500 && !QFileInfo::exists(record); ++i)
            QThread::msleep(10);
        return QString::fromUtf8(readFile(record)).split('\n', Qt::SkipEmptyParts);
    }
};

TEST_F(FakeProgramFolder, TheLauncherRunsFromAPrivateCopyWithThePackageAsOneArgument) {
    const QString tmp = root.path() + "/tmp/";
    QDir().mkpath(tmp);
    QString folder;
    const QStringList arguments =
        launcherArguments("Scanner", "Vorla", "/home/u/my pkgs/1.2.3.exe", "chinese");
    ASSERT_TRUE(launchUpgrader(program, tmp, arguments, &folder));
    const QStringList lines = waitForRecord();
    // One line for the working folder and five for the arguments. A package path split at its
    // blank would make seven.
    ASSERT_EQ(lines.size(), 6) << lines.join('|').toStdString();
    // Both sides are made canonical because the temporary folder may be reached through a link,
    // and pwd can then spell it differently.
    EXPECT_EQ(QDir(lines[0]).canonicalPath(), QDir(folder).canonicalPath());
    EXPECT_EQ(lines[3], "[-pkgpath=/home/u/my pkgs/1.2.3.exe]");
    EXPECT_EQ(lines[5], "[-language=chinese]");
    EXPECT_TRUE(folder.startsWith(tmp));
    struct stat info {};
    ASSERT_EQ(::stat(folder.toLocal8Bit().constData(), &info), 0);
    // The mask drops the file type bits; what remains must give the owner full access and nobody
    // else any.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(readFile(folder + "/libVLBase.so"), "base");
    EXPECT_EQ(readFile(folder + "/libVLVersion.so"), "version");
    // A second start gets a folder of its own.
    QString second;
    ASSERT_TRUE(launchUpgrader(program, tmp, arguments, &second));
    EXPECT_NE(second, folder);
}

TEST_F(FakeProgramFolder, AStaleCopyIsReplacedAndAMissingSourceSkipped) {
    const QString target = root.path() + "/copy/";
    // Both old files have content that differs from the source, so a copy that kept existing files
    // would show.
    writeFile(target + "libVLBase.so", "stale");
    writeFile(target + "VLUpgradeApp", "stale");
    // One missing source must not stop the copying of the others.
    QFile::remove(program + "libVLVersion.so");
    copyLauncherFiles(program, target);
    EXPECT_EQ(readFile(target + "libVLBase.so"), "base");
    EXPECT_EQ(readFile(target + "VLUpgradeApp"), readFile(program + "VLUpgradeApp"));
    // The stale file was written without execute permission, so the bit has to come from the
    // source along with the content.
    EXPECT_TRUE(QFileInfo(target + "VLUpgradeApp").isExecutable());
    EXPECT_FALSE(QFileInfo::exists(target + "libVLVersion.so"));
}

TEST(LauncherCopy, TheRealLauncherLoadsTheLibrariesCopiedBesideIt) {
    QTemporaryDir target;
    // The target has no final separator here, unlike in the test above, so copyLauncherFiles has
    // to accept both forms.
    copyLauncherFiles(VL_PROGRAM_DIR, target.path());
    QProcess ldd;
    // ldd prints where the loader finds each library, for example "libVLBase.so =>
    // <target>/libVLBase.so". A path outside the target would mean that the launcher depends on
    // its original folder.
    ldd.start("ldd", {target.path() + "/VLUpgradeApp"});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    for (const char* library : {"libVLBase.so", "libVLVersion.so"})
        EXPECT_TRUE(output.contains(QStringLiteral("%1 => %2/%1").arg(library, target.path())))
            << output.toStdString(); // The version library's HTTP exchanges, which it loads beside itself
                                     // when it makes the first.
    EXPECT_EQ(readFile(target.path() + "/libVLVersionHttp.so"),
              readFile(VL_PROGRAM_DIR "/libVLVersionHttp.so"));
}

// The libraries are still there, so the missing program alone decides the result. The second call
// adds a temporary folder that does not exist, which must also end in false.
TEST_F(FakeProgramFolder, WithoutALauncherNothingStarts) {
    QFile::remove(program + "VLUpgradeApp");
    EXPECT_FALSE(launchUpgrader(program, root.path() + "/", {}));
    EXPECT_FALSE(launchUpgrader(program, root.path() + "/missing-tmp/", {}));
}

} // namespace
