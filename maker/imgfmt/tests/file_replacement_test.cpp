// Files are replaced only by complete files: a failed write leaves the old file as it was.
#include "ImgFmtTestSupport.h"
#include "small_file_system.h"
#include "unprivileged_user.h"

#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace imgfmt_test;

namespace {

// Writes are made to fail by a file size limit, a full file system, folder permissions, unusable
// names, missing pages or a discard, and the target and its folder are then compared with what was
// there before. Listing the folder is how a leftover temporary file is noticed, so the helper
// sorts the names and keeps hidden ones. Tests that need another user or a small disk run their
// body in a helper and bring back a number, which the outer test checks. The remaining tests cover
// successful saves: kept permissions, a writer for one image and the direct save.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        // The entries for the folder itself and its parent drop out, but a name such as .tmp1
        // stays, since a temporary file may well be hidden. A folder that cannot be opened gives
        // an empty list.
        while (dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.' || (entry->d_name[1] && entry->d_name[1] != '.'))
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    // readdir promises no order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Files may grow only to limit bytes while it lives; a write past that fails instead of killing the
// process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // The signal must be ignored before the limit drops: its default action ends the process,
        // while an ignored one lets the write return an error.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. With the hard limit kept, an ordinary process may raise
        // the soft one again in the destructor.
        rlimit small{limit, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    // The limit goes back first and the signal second, so no moment exists with a low limit and a
    // deadly signal. Both settings belong to the whole process, not to one thread.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// The parameter is the file suffix. Only the TEST_P cases use this fixture; the plain TEST cases
// under the same name run once, without a parameter.
class FailedWrite : public ::testing::TestWithParam<const char*> {};

TEST_P(FailedWrite, LeavesTheOldFileAndNoTemporaryFile) {
    const std::string folder = testFolder();
    const std::string path = folder + "page" + GetParam();
    Image small = makeImage(2, 8, 8);
    ASSERT_EQ(VLImgFmt_SaveImage(small.get(), 0, nullptr, path.c_str()), 0);
    const std::string before = readFile(path);
    // The small image must fit below the limit in this format, so that the failure below comes
    // from the large picture and not from the format's fixed overhead.
    ASSERT_LT(before.size(), 4096u);

    Image large = makeImage(4, 600, 400);
    {
        // The braces end the limit before the files are compared.
        FileSizeLimit limit(4096);
        EXPECT_EQ(VLImgFmt_SaveImage(large.get(), 0, nullptr, path.c_str()), 4);
        // A writer's close answers the failure of the final write.
        VLImgFmtWriter writer = nullptr;
        // The open has to succeed even under the limit; the failure is allowed to show at the page
        // or at the close, depending on when the format writes.
        ASSERT_EQ(VLImgFmt_OpenImageWriter(path.c_str(), 0, &writer), 0);
        const int added = VLImgFmt_SaveImageToWriter(writer, large.get(), nullptr);
        // The close is called even after a failed page, since it also ends the writer.
        const int closed = VLImgFmt_CloseImageWriter(writer);
        EXPECT_TRUE(added != 0 || closed != 0);
    }
    EXPECT_EQ(readFile(path), before);
    // Exactly one name may remain, so a half-written temporary file would fail here.
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{std::string("page") + GetParam()});
}

INSTANTIATE_TEST_SUITE_P(Formats, FailedWrite,
                         ::testing::Values(".jpg", ".png", ".bmp", ".ppm", ".tif", ".gif", ".pdf", ".ofd"),
                         [](const auto& info) { return std::string(info.param + 1); });

TEST(FailedWrite, AnswersTheDocumentedCodes) {
    const std::string folder = testFolder();
    Image image = makeImage(4, 8, 8);
    EXPECT_EQ(VLImgFmt_SaveImage(image.get(), 0, nullptr, (folder + "no/such/folder/a.png").c_str()), 15);
    // An unknown suffix and a missing one share a code, because format 0 leaves the choice to the
    // file name. An unknown format number, as in the 99 below, counts as a bad argument instead.
    EXPECT_EQ(VLImgFmt_SaveImage(image.get(), 0, nullptr, (folder + "a.xyz").c_str()), 0x2001);
    EXPECT_EQ(VLImgFmt_SaveImage(image.get(), 0, nullptr, (folder + "noSuffix").c_str()), 0x2001);
    EXPECT_EQ(VLImgFmt_SaveImage(image.get(), 99, nullptr, (folder + "a.png").c_str()), 3);
    EXPECT_EQ(VLImgFmt_SaveImage(nullptr, 0, nullptr, (folder + "a.png").c_str()), 3);
    EXPECT_EQ(VLImgFmt_SaveImage(image.get(), 0, nullptr, nullptr), 3);
    VLImgFmtWriter writer = nullptr;
    EXPECT_EQ(VLImgFmt_OpenImageWriter((folder + "no/such/folder/a.pdf").c_str(), 0, &writer), 15);
    EXPECT_EQ(writer, nullptr);
    // None of the refusals may leave a file behind, not even an empty one.
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{});
}

// Why a write failed, told by its code: each cause the user can mend has its own. The user's files
// around the target come through byte for byte.
struct FailureCause {
    const char* what;
    // An empty string stands for a name too long to be created, which the test builds itself.
    const char* target; // inside the test folder
    // The one code that all three ways of writing must answer for this cause.
    int code;
};

void PrintTo(const FailureCause& c, std::ostream* os) {
    *os << c.what;
}

class WriteFailureCause : public ::testing::TestWithParam<FailureCause> {};

TEST_P(WriteFailureCause, AnswersTheCodeOfItsCause) {
    const FailureCause& c = GetParam();
    const std::string folder = testFolder();
    ASSERT_EQ(::mkdir((folder + "locked").c_str(), 0755), 0);
    writeFile(folder + "locked/page.png", "the user's page");
    writeFile(folder + "notAFolder", "the user's file");
    writeFile(folder + "readOnly.png", "the user's read-only page");
    ASSERT_EQ(::chmod((folder + "readOnly.png").c_str(), 0444), 0);
    // The folder is locked last, because its page could not be created once mode 0555 forbids new
    // entries.
    ASSERT_EQ(::chmod((folder + "locked").c_str(), 0555), 0);
    // 300 letters and the suffix make 304 bytes, above the 255 that common Linux file systems
    // allow for one name.
    const std::string target = folder + (*c.target ? std::string(c.target) : std::string(300, 'n') + ".png");
    // Root passes over permission bits, so the read-only folder would refuse nothing if the test
    // ran as root.
    const int result = vl::testing::asUnprivilegedUser(
        folder,
        [&] {
            Image image = makeImage(4, 8, 8);
            const int atomic = VLImgFmt_SaveImage(image.get(), 0, nullptr, target.c_str());
            // A multi-page writer answers at its open, or (a name that only its rename refuses) at
            // its close.
            VLImgFmtWriter writer = nullptr;
            // The writer gets a name of its own beside the target. When the open succeeds, its 0
            // is replaced by the page's code, or by the close's if the page was taken.
            int opened = VLImgFmt_OpenImageWriter((target + ".pdf").c_str(), 0, &writer);
            if (writer) {
                const int added = VLImgFmt_SaveImageToWriter(writer, image.get(), nullptr);
                const int closed = VLImgFmt_CloseImageWriter(writer);
                opened = added != 0 ? added : closed;
            }
            const int direct = VLImgFmt_SaveImageDirect(image.get(), 0, nullptr, target.c_str());
            // Which writer answered otherwise, one bit each.
            return (atomic != c.code ? 1 : 0) | (opened != c.code ? 2 : 0) | (direct != c.code ? 4 : 0);
        },
        true);
    if (result == vl::testing::kNoUnprivilegedUser) GTEST_SKIP() << "no ordinary user to write as";
    // A result of 5, for example, is 1 + 4: the replacing save and the direct save were wrong, the
    // writer right. EXPECT lets the test go on, so the folder is unlocked again below.
    EXPECT_EQ(result, 0) << "each writer answers " << c.code << " (1 saved, 2 written by a writer, 4 direct)";
    ::chmod((folder + "locked").c_str(), 0755);
    EXPECT_EQ(readFile(folder + "locked/page.png"), "the user's page");
    EXPECT_EQ(readFile(folder + "notAFolder"), "the user's file");
    EXPECT_EQ(readFile(folder + "readOnly.png"), "the user's read-only page");
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"locked", "notAFolder", "readOnly.png"}));
    // The locked folder is listed separately because the outer list shows only its name.
    EXPECT_EQ(filesIn(folder + "locked"), std::vector<std::string>{"page.png"});
}

// Cases are named by their index, since the descriptions contain spaces. A missing folder and a
// file in a folder's place share code 15; from the user's side, neither path leads to a folder.
INSTANTIATE_TEST_SUITE_P(Table, WriteFailureCause,
                         ::testing::Values(FailureCause{"missing folder", "gone/page.png", 15},
                                           FailureCause{"a file where the folder should be",
                                                        "notAFolder/page.png", 15},
                                           FailureCause{"read-only folder", "locked/new.png", 16},
                                           FailureCause{"name too long", "", 13}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(FailedWrite, AWriterClosedWithoutPagesLeavesTheOldFile) {
    const std::string folder = testFolder();
    for (const char* name : {"a.tif", "a.pdf", "a.ofd", "a.gif", "a.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + name;
        writeFile(path, "old content");
        VLImgFmtWriter writer = nullptr;
        ASSERT_EQ(VLImgFmt_OpenImageWriter(path.c_str(), 0, &writer), 0);
        // An empty document is a failure for every format listed, the single-image one included;
        // the exact code is left open.
        EXPECT_NE(VLImgFmt_CloseImageWriter(writer), 0);
        EXPECT_EQ(readFile(path), "old content");
    }
    // Five targets, five files: no writer left a temporary one.
    EXPECT_EQ(filesIn(folder).size(), 5u);
}

// On a full disk every writer answers 12 and the user's file of that name comes through whole.
TEST_P(FailedWrite, OnAFullDiskAnswersDiskFullAndLeavesTheOldFile) {
    const std::string folder = testFolder();
    const std::string name = std::string("page") + GetParam();
    const int result = vl::testing::runOnSmallFileSystem(folder, 512 * 1024, [&] {
        const std::string path = folder + name;
        const std::string planted = "the user's own " + name;
        // The old file is planted before the disk is filled, while there is still room for it.
        writeFile(path, planted);
        if (!vl::testing::fillFileSystem(folder, "filler", 16 * 1024)) return 10;
        Image noisy = makeImage(4, 700, 500, 256);
        const int saved = VLImgFmt_SaveImage(noisy.get(), 0, nullptr, path.c_str());
        VLImgFmtWriter writer = nullptr;
        // If the open fails, both stay 0 and the run ends with 11 below, so a failure at the open
        // does not pass.
        int added = 0, closed = 0;
        if (VLImgFmt_OpenImageWriter(path.c_str(), 0, &writer) == 0) {
            added = VLImgFmt_SaveImageToWriter(writer, noisy.get(), nullptr);
            // A writer is ended once, by close or by discard. After a refused page it is
            // discarded, and the page's own code is the one that counts.
            closed = added == 0 ? VLImgFmt_CloseImageWriter(writer) : VLImgFmt_DiscardImageWriter(writer);
        }
        // The mask keeps this between 20 and 83, apart from the 10 to 13 of the other steps: a
        // plain write failure of 4 gives 24, a save that wrongly succeeds gives 20.
        if (saved != 12) return 20 + (saved & 0x3f);
        if (added != 12 && closed != 12) return 11;
        if (readFile(path) != planted) return 12;
        // The list is sorted, so filler comes before the page's name.
        if (filesIn(folder) != std::vector<std::string>{"filler", name}) return 13;
        return 0;
    });
    if (result == vl::testing::kNoSmallFileSystem) GTEST_SKIP() << "no small file system can be made here";
    EXPECT_EQ(result, 0);
}

// A writer discarded after a failure (the export's missing page) writes nothing, however many pages
// it holds.
TEST(FailedWrite, ADiscardedWriterLeavesTheTargetAsItWas) {
    const std::string folder = testFolder();
    Image page = makeImage(4, 40, 30);
    for (const char* name : {"report.tif", "report.pdf", "report.ofd", "report.gif"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + name;
        // The length of 20 counts the zero byte and the 0xFF at the end; without it the string
        // would stop after 18 characters and the binary tail would go untested.
        writeFile(path, std::string("the user's report \0\xff", 20));
        VLImgFmtWriter writer = nullptr;
        ASSERT_EQ(VLImgFmt_OpenImageWriter(path.c_str(), 0, &writer), 0);
        EXPECT_EQ(VLImgFmt_SaveImageToWriter(writer, page.get(), nullptr), 0);
        EXPECT_EQ(VLImgFmt_SaveImageToWriter(writer, page.get(), nullptr), 0);
        // The discard ends the writer, so no close follows. Two accepted pages are waiting at this
        // point, which a close would have put in place of the old file.
        EXPECT_EQ(VLImgFmt_DiscardImageWriter(writer), 0);
        EXPECT_EQ(readFile(path), std::string("the user's report \0\xff", 20));
    }
    const std::string gif = folder + "frames.gif";
    writeFile(gif, "old frames");
    // The GIF writer has its own handle type and its own discard, so it is tried separately, with
    // a canvas the size of the page.
    const VLImgFmtGifInfo canvas{40, 30};
    VLImgFmtGifWriter gifWriter = nullptr;
    ASSERT_EQ(VLImgFmt_OpenGifWriter(gif.c_str(), &canvas, &gifWriter), 0);
    EXPECT_EQ(VLImgFmt_SaveImageToGifWriter(gifWriter, 200, 0xFFFFFFFF, page.get()), 0);
    EXPECT_EQ(VLImgFmt_DiscardGifWriter(gifWriter), 0);
    EXPECT_EQ(readFile(gif), "old frames");
    EXPECT_EQ(VLImgFmt_DiscardImageWriter(nullptr), 3);
    EXPECT_EQ(VLImgFmt_DiscardGifWriter(nullptr), 3);
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"frames.gif", "report.gif", "report.ofd",
                                                         "report.pdf", "report.tif"}));
}

TEST(SingleImageWriter, RefusesASecondPage) {
    const std::string path = testFolder() + "a.png";
    Image image = makeImage(4, 8, 8);
    VLImgFmtWriter writer = nullptr;
    ASSERT_EQ(VLImgFmt_OpenImageWriter(path.c_str(), 0, &writer), 0);
    EXPECT_EQ(VLImgFmt_SaveImageToWriter(writer, image.get(), nullptr), 0);
    // The refusal must not spoil the first page: the close still succeeds, and the file holds that
    // page.
    EXPECT_EQ(VLImgFmt_SaveImageToWriter(writer, image.get(), nullptr), 0x2001);
    EXPECT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
    Image loaded = load(path, 4);
    ASSERT_TRUE(loaded);
    // PNG is lossless, so the pixels must be equal and not merely similar.
    expectSamePixels(image.get(), loaded.get());
}

TEST(ReplacedFile, KeepsThePermissionsOfTheFileItReplaces) {
    const std::string path = testFolder() + "a.png";
    Image image = makeImage(4, 8, 8);
    ::umask(027);
    ASSERT_EQ(VLImgFmt_SaveImage(image.get(), 0, nullptr, path.c_str()), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // With a umask of 027, the usual 0666 for a new file becomes 0640.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "a new file gets what the umask leaves";
    ::chmod(path.c_str(), 0604);
    // Mode 0604 gives others the read bit that the umask takes away, so the second save can end
    // with it only by carrying over the old file's mode. The umask itself stays set for the rest
    // of the process.
    ASSERT_EQ(VLImgFmt_SaveImage(image.get(), 0, nullptr, path.c_str()), 0);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
}

// The direct save writes the caller's own (temporary) file itself: the same bytes the replacing save
// writes, no file of its own beside it; formats with writers of their own are written as the
// replacing save writes them.
TEST(DirectSave, WritesTheSameFileIntoThePathWithNothingBesideIt) {
    const std::string folder = testFolder();
    Image page = makeImage(4, 120, 80);
    for (const char* suffix : {".jpg", ".png", ".bmp", ".ppm", ".tif", ".pdf"}) {
        SCOPED_TRACE(suffix);
        const std::string replaced = folder + "replaced" + suffix;
        const std::string direct = folder + "direct" + suffix;
        ASSERT_EQ(VLImgFmt_SaveImage(page.get(), 0, nullptr, replaced.c_str()), 0);
        // The caller's file exists already (a temporary it made) and holds more than the page.
        writeFile(direct, std::string(100000, 'x'));
        // Even at four bytes a pixel, 120 x 80 is 38,400 bytes and a header, well below the
        // 100,000 already there. Old bytes left at the end would make the comparison fail.
        ASSERT_EQ(VLImgFmt_SaveImageDirect(page.get(), 0, nullptr, direct.c_str()), 0);
        if (std::string(suffix) != ".pdf") { // a PDF records when it was made
            EXPECT_EQ(readFile(direct), readFile(replaced));
        }
        VLImageInfo info{};
        VLImageInfo expected{};
        // A null image pointer is accepted when an info struct is given: the call then fills in
        // the size without handing out pixels. This also covers the PDF, whose bytes are not
        // compared.
        EXPECT_EQ(VLImgFmt_LoadImage(direct.c_str(), 0, &info, 0, 0, nullptr), 0);
        EXPECT_EQ(VLImgFmt_LoadImage(replaced.c_str(), 0, &expected, 0, 0, nullptr), 0);
        EXPECT_EQ(info.width, expected.width);
        EXPECT_EQ(info.height, expected.height);
        ::unlink(replaced.c_str());
        ::unlink(direct.c_str());
        // Both files were just removed, so anything still listed was made by one of the saves.
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{}) << "no temporary file left";
    }
}

TEST(DirectSave, NeverWritesThroughALinkAndAnswersTheDocumentedCodes) {
    const std::string folder = testFolder();
    Image page = makeImage(2, 40, 30);
    writeFile(folder + "users.jpg", "the user's own picture");
    ASSERT_EQ(::symlink((folder + "users.jpg").c_str(), (folder + "link.jpg").c_str()), 0);
    // The direct save refuses the link itself, with the general write code. Following it would
    // overwrite a picture the caller never named.
    EXPECT_EQ(VLImgFmt_SaveImageDirect(page.get(), 0, nullptr, (folder + "link.jpg").c_str()), 4);
    EXPECT_EQ(readFile(folder + "users.jpg"), "the user's own picture");
    EXPECT_EQ(VLImgFmt_SaveImageDirect(page.get(), 0, nullptr, (folder + "no/such/a.png").c_str()), 15);
    EXPECT_EQ(VLImgFmt_SaveImageDirect(page.get(), 0, nullptr, (folder + "a.xyz").c_str()), 0x2001);
    EXPECT_EQ(VLImgFmt_SaveImageDirect(page.get(), 99, nullptr, (folder + "a.png").c_str()), 3);
    EXPECT_EQ(VLImgFmt_SaveImageDirect(nullptr, 0, nullptr, (folder + "a.png").c_str()), 3);
    EXPECT_EQ(VLImgFmt_SaveImageDirect(page.get(), 0, nullptr, nullptr), 3);
    // The link is still in place beside its target, and the refused names were not created.
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"link.jpg", "users.jpg"}));
}

TEST(DirectSave, AFailedWriteAnswersItsCode) {
    const std::string folder = testFolder();
    Image large = makeImage(4, 600, 400);
    // The limit lasts to the end of the test, over all three formats.
    FileSizeLimit limit(4096);
    // Only the code is checked. The direct save works in the path itself, so unlike the replacing
    // save it makes no promise here about what a failed write leaves.
    for (const char* name : {"a.jpg", "a.png", "a.bmp"})
        EXPECT_EQ(VLImgFmt_SaveImageDirect(large.get(), 0, nullptr, (folder + name).c_str()), 4) << name;
}

} // namespace
