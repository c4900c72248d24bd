// The shown page's model on real files: which page it shows and reads, its edits, its preview, what
// the status line says of it, and above all that its mark goes only with the pixels it stood for
// (read again from the file) or after a write (the file holds what is shown).
#include "ShownPage.h"
#include "PageFile.h"
#include "SaveRules.h"

#include "CoreTestSupport.h"

#include <VLImgFmt.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// A white colour page with a black block in its top-left corner: every turn of it differs from it.
ImagePtr cornerPage(uint32_t width, uint32_t height) {
    ImagePtr page = makePage(3, width, height);
    VLImageInfo info{};
    uint8_t* pixels = nullptr;
    VLBase_GetImageInfo(page.get(), &info);
    VLBase_GetImageData(page.get(), &pixels);
    for (uint32_t y = 0; y < height / 4; ++y)
        std::memset(pixels + static_cast<size_t>(y) * info.widthStep, 0, (width / 3) * 3);
    VLBase_SetImageDpi(page.get(), 100, 300);
    return page;
}

// Same size, type and pixels, row by row.
bool samePixels(VLImage a, VLImage b) {
    VLImageInfo ia{}, ib{};
    if (!a || !b || VLBase_GetImageInfo(a, &ia) != 0 || VLBase_GetImageInfo(b, &ib) != 0) return false;
    if (ia.width != ib.width || ia.height != ib.height || ia.type != ib.type) return false;
    uint8_t* pa = nullptr;
    uint8_t* pb = nullptr;
    VLBase_GetImageData(a, &pa);
    VLBase_GetImageData(b, &pb);
    const size_t row = ia.type == 1 ? (ia.width + 7) / 8 : size_t(ia.width) * (ia.type == 2 ? 1 : 3);
    for (uint32_t y = 0; y < ia.height; ++y)
        if (std::memcmp(pa + size_t(y) * ia.widthStep, pb + size_t(y) * ib.widthStep, row) != 0) return false;
    return true;
}

struct ShownPageFixture : testing::Test {
    void SetUp() override {
        folder = newFolder();
        single = folder + "page.png";
        ASSERT_EQ(saveOrOcrImage(cornerPage(60, 40).get(), nullptr, false, single.toUtf8().constData()), 0);
        other = folder + "other.png";
        ASSERT_EQ(saveOrOcrImage(makePage(2, 30, 20).get(), nullptr, false, other.toUtf8().constData()), 0);
        three = folder + "three.tif";
        VLImgFmtWriter writer = nullptr;
        ASSERT_EQ(VLImgFmt_OpenImageWriter(three.toUtf8().constData(), 4, &writer), 0);
        for (uint32_t width : {10u, 20u, 30u})
            ASSERT_EQ(VLImgFmt_SaveImageToWriter(writer, makePage(2, width, 16).get(), nullptr), 0);
        ASSERT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
    }
    // The file's page as it is on disk.
    static ImagePtr onDisk(const QString& path, int page = 0) { return loadFilePage(path, page); }
    static uint32_t widthOf(VLImage image) {
        VLImageInfo info{};
        return image && VLBase_GetImageInfo(image, &info) == 0 ? info.width : 0;
    }

    QString folder, single, other, three;
    ShownPage shown;
};

TEST_F(ShownPageFixture, OpeningReadsTheFirstPageUnchangedAndStepsReadTheOthers) {
    int images = 0;
    QObject::connect(&shown, &ShownPage::imageChanged, [&images] { ++images; });
    shown.open(2, three);
    EXPECT_EQ(shown.index(), 2);
    EXPECT_EQ(shown.file(), three);
    EXPECT_EQ(shown.pageCount(), 3);
    EXPECT_EQ(shown.page(), 0);
    EXPECT_EQ(widthOf(shown.image()), 10u);
    EXPECT_FALSE(shown.isModified());
    EXPECT_FALSE(shown.editedSinglePage()) << "a page of a multi-page file is never saved back";

    const struct {
        int page;
        bool shows;
        uint32_t width;
    } steps[] = {{2, true, 30}, {3, false, 30}, {-1, false, 30}, {1, true, 20}};
    for (const auto& step : steps) {
        EXPECT_EQ(shown.showPage(step.page), step.shows) << step.page;
        EXPECT_EQ(widthOf(shown.image()), step.width) << step.page;
    }
    EXPECT_EQ(images, 3);

    shown.setIndex(5); // the item moved: the page stays
    EXPECT_EQ(shown.index(), 5);
    EXPECT_EQ(shown.page(), 1);
    shown.clear();
    EXPECT_EQ(shown.index(), -1);
    EXPECT_EQ(shown.page(), -1);
    EXPECT_EQ(shown.pageCount(), 0);
    EXPECT_EQ(shown.image(), nullptr);
    EXPECT_FALSE(shown.showPage(0));
}

TEST_F(ShownPageFixture, TheStatusLineTextFollowsEachReadOfThePage) {
    QStringList status;
    QObject::connect(&shown, &ShownPage::statusChanged, [&status](const QString& text) { status << text; });
    const QString lost = folder + "lost.png";
    shown.open(0, lost);
    EXPECT_EQ(shown.image(), nullptr);
    EXPECT_EQ(shown.statusText(), "The page cannot be shown: " + errorText(VL_FILE_NOT_EXIST));
    shown.open(1, single);
    EXPECT_TRUE(shown.statusText().isEmpty());
    shown.open(0, lost);
    shown.clear();
    EXPECT_TRUE(shown.statusText().isEmpty());
    // Each read tells its text, the same again too, so that the status line drops an earlier one.
    const QString lostText = "The page cannot be shown: " + errorText(VL_FILE_NOT_EXIST);
    EXPECT_EQ(status, QStringList({lostText, QString(), lostText, QString()}));
}

TEST_F(ShownPageFixture, EditsMarkThePageAndTurnsSwapTheAxesAndResolutions) {
    shown.open(0, single);
    const ImagePtr file = onDisk(single);
    struct Row {
        const char* name;
        ShownPage::Turn turn;
        uint32_t width, height, xDpi, yDpi;
    } rows[] = {{"left", ShownPage::Turn::Left, 40, 60, 300, 100},
                {"right", ShownPage::Turn::Right, 40, 60, 300, 100},
                {"half", ShownPage::Turn::Half, 60, 40, 100, 300}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        shown.reload();
        ASSERT_EQ(shown.turn(row.turn), 0);
        EXPECT_TRUE(shown.isModified());
        EXPECT_TRUE(shown.editedSinglePage());
        VLImageInfo info{};
        ASSERT_EQ(VLBase_GetImageInfo(shown.image(), &info), 0);
        EXPECT_EQ(info.width, row.width);
        EXPECT_EQ(info.height, row.height);
        uint32_t x = 0, y = 0;
        VLBase_GetImageDpi(shown.image(), &x, &y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(row.xDpi, row.yDpi));
        EXPECT_FALSE(samePixels(shown.image(), file.get()));
    }
    // Left then right is the page again, still marked: the mark is for what was done, not undone.
    shown.reload();
    shown.turn(ShownPage::Turn::Left);
    shown.turn(ShownPage::Turn::Right);
    EXPECT_TRUE(samePixels(shown.image(), file.get()));
    EXPECT_TRUE(shown.isModified());

    const ImagePtr replacement = makePage(3, 60, 40, true);
    shown.reload();
    EXPECT_TRUE(shown.replace(replacement.get()));
    EXPECT_TRUE(samePixels(shown.image(), replacement.get()));
    EXPECT_NE(shown.image(), replacement.get()) << "the page keeps a copy of its own";
    EXPECT_TRUE(shown.isModified());

    // Nothing to edit without a page.
    shown.open(0, folder + "lost.png");
    EXPECT_FALSE(shown.replace(replacement.get()));
    EXPECT_EQ(shown.turn(ShownPage::Turn::Left), 1);
    EXPECT_FALSE(shown.isModified());
}

TEST_F(ShownPageFixture, APreviewIsDrawnButIsThePageOnlyOnceKept) {
    const ImagePtr preview = makePage(3, 60, 40, true);
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "dropped");
        shown.open(0, single);
        shown.showPreview(preview.get());
        EXPECT_TRUE(shown.hasPreview());
        EXPECT_TRUE(samePixels(shown.drawnImage(), preview.get()));
        EXPECT_TRUE(samePixels(shown.image(), onDisk(single).get()));
        EXPECT_FALSE(shown.isModified());
        shown.endPreview(keep);
        EXPECT_FALSE(shown.hasPreview());
        EXPECT_EQ(shown.drawnImage(), shown.image());
        EXPECT_TRUE(samePixels(shown.image(), keep ? preview.get() : onDisk(single).get()));
        EXPECT_EQ(shown.isModified(), keep);
    }
}

// Every way an edited page's mark goes: either the page is read again from its file (what is shown
// is the file), or it was written (the file holds what is shown). None clears the mark and keeps the
// edited pixels of a file that does not hold them.
TEST_F(ShownPageFixture, TheMarkGoesOnlyWithTheEditedPixelsOrAfterAWrite) {
    struct Row {
        const char* name;
        std::function<void(ShownPage&, const QString& folder)> act;
        bool stillMarked;
        const char* shownFile; // whose page is shown after, from disk (empty: none, or the edit)
    };
    const Row rows[] = {
        {"reload drops the edit", [](ShownPage& s, const QString&) { s.reload(); }, false, "page.png"},
        {"another file", [](ShownPage& s, const QString& f) { s.open(1, f + "other.png"); }, false,
         "other.png"},
        {"the same file opened again", [](ShownPage& s, const QString& f) { s.open(0, f + "page.png"); },
         false, "page.png"},
        {"nothing shown", [](ShownPage& s, const QString&) { s.clear(); }, false, ""},
        {"the item moved", [](ShownPage& s, const QString&) { s.setIndex(4); }, true, ""},
        {"a preview dropped",
         [](ShownPage& s, const QString&) {
             s.showPreview(s.image());
             s.endPreview(false);
         },
         true, ""},
        {"another page of a one-page file", [](ShownPage& s, const QString&) { s.showPage(1); }, true, ""},
        {"a save-as name", [](ShownPage& s, const QString& f) { s.setSaveAsPath(f + "named.png"); }, true,
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        shown.open(0, single);
        ASSERT_EQ(shown.turn(ShownPage::Turn::Right), 0);
        VLImage editCopy = nullptr;
        ASSERT_EQ(VLBase_CloneImage(shown.image(), 0, 0, &editCopy), 0);
        const ImagePtr edited(editCopy);
        row.act(shown, folder);
        EXPECT_EQ(shown.isModified(), row.stillMarked);
        if (row.stillMarked)
            EXPECT_TRUE(samePixels(shown.image(), edited.get()));
        else if (*row.shownFile)
            EXPECT_TRUE(samePixels(shown.image(), onDisk(folder + row.shownFile).get()));
        else
            EXPECT_EQ(shown.image(), nullptr);
    }

    // After a write the file holds the edit: the mark goes, the pixels stay, the page names the file.
    shown.open(0, single);
    shown.turn(ShownPage::Turn::Left);
    const QString written = folder + "written.png";
    ASSERT_EQ(saveOrOcrImage(shown.image(), nullptr, false, written.toUtf8().constData()), 0);
    shown.saved(written);
    EXPECT_FALSE(shown.isModified());
    EXPECT_EQ(shown.file(), written);
    EXPECT_TRUE(samePixels(shown.image(), onDisk(written).get()));
    EXPECT_FALSE(samePixels(shown.image(), onDisk(single).get()));
}

TEST_F(ShownPageFixture, OnlyAChangedSinglePageNeedsSaving) {
    struct Row {
        const char* name;
        int index;
        QString file;
        bool edit;
        bool expected;
    } rows[] = {
        {"changed single page", 0, single, true, true},
        {"unchanged single page", 0, single, false, false},
        {"changed page of a multi-page file", 0, three, true, false},
        {"a file that cannot be read", 0, folder + "lost.png", true, false},
        {"no current file", -1, QString(), true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.index == -1)
            shown.clear();
        else
            shown.open(row.index, row.file);
        if (row.edit) shown.turn(ShownPage::Turn::Half);
        EXPECT_EQ(shown.editedSinglePage(), row.expected);
    }
}

TEST_F(ShownPageFixture, FactsForTheSaverComeFromThePage) {
    shown.open(3, single);
    shown.setSaveAsPath(folder + "named.png");
    const ShownPageFacts facts = shown.facts();
    EXPECT_EQ(facts.file, single);
    EXPECT_EQ(facts.index, 3);
    EXPECT_EQ(facts.pageCount, 1);
    EXPECT_TRUE(facts.imageShown);
    EXPECT_EQ(facts.saveAsPath, folder + "named.png");
    shown.open(3, folder + "lost.png");
    EXPECT_FALSE(shown.facts().imageShown);
    // The save-as name belongs to the list's cache pages, not to the file shown.
    EXPECT_EQ(shown.facts().saveAsPath, folder + "named.png");
}

} // namespace
