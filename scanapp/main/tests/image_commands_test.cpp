// The image commands on the shown page without widgets: a host that records what the window would
// show and save, each command with auto-save off and on, the resolution carried to what the commands
// make, and the files a several-file rotation turns.
#include "ImageCommands.h"

#include "pages/PageList.h"
#include "views/editing/AutoCropOptions.h"
#include "views/editing/ImageInfoReport.h"
#include "views/editing/MultiRotateFiles.h"

#include <VLImgFmt.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace {

// A colour picture of the size.
vl::ImagePtr makeImage(uint32_t width, uint32_t height) {
    // The returned pointer takes the raw handle over, so callers pass it on with get() and don't
    // destroy it themselves.
    VLImage out = nullptr;
    VLBase_CreateImage(width, height, VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_TOP, &out);
    return vl::ImagePtr(out);
}

// A white sheet on a black lid, colour, 200 x 160 at 100 x 200 dpi: the sheet at 40..159 x 30..129.
vl::ImagePtr sheetOnLid() {
    VLImage image = nullptr;
    VLBase_CreateImage(200, 160, VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_TOP, &image);
    uint8_t* data = nullptr;
    VLBase_GetImageData(image, &data);
    VLImageInfo info{};
    VLBase_GetImageInfo(image, &info);
    // Only the sheet's bytes are written; the lid relies on a new image starting out as zeros.
    // Rows are reached through widthStep, not width * 3, because a row may be padded: the sheet's
    // first pixel, (40, 30), starts at byte 30 * widthStep + 120.
    for (uint32_t y = 30; y < 130; ++y)
        for (uint32_t x = 40; x < 160; ++x)
            for (int c = 0; c < 3; ++c)
                data[y * info.widthStep + x * 3 + c] = 255;
    // The two resolutions differ so that a command that swaps or mixes them up is noticed.
    VLBase_SetImageDpi(image, 100, 200);
    return vl::ImagePtr(image);
}

struct Size {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

// A null or unreadable image gives 0 x 0, which no row of the tables expects, so a lost picture
// shows up as a wrong size.
Size sizeOf(VLImage image) {
    VLImageInfo info{};
    if (!image || VLBase_GetImageInfo(image, &info) != 0) return {};
    return {info.width, info.height};
}

std::pair<uint32_t, uint32_t> dpiOf(VLImage image) {
    uint32_t x = 0;
    uint32_t y = 0;
    VLBase_GetImageDpi(image, &x, &y);
    return {x, y};
}

// The window as the commands see it: the side bar's Ok and the saves of auto-save.
struct FakeImageHost : ImageHost {
    // Starts as true, so a false read later proves that a command withdrew the offer.
    bool sideBarOk = true;
    int saves = 0;
    // Runs inside the save, which lets a test look at the page at that very moment; left empty,
    // the save is just counted.
    std::function<void()> onSave;

    void offerSideBarOk(bool offered) override { sideBarOk = offered; }
    // Reports success without touching the shown page. The mark a command sets therefore survives
    // auto-save here, and the table can expect the same mark with auto-save off and on.
    bool saveEditedPage() override {
        ++saves;
        if (onSave) onSave();
        return true;
    }
};

// The sheet on its lid shown from a file (TIFF, which keeps the resolution exactly), as the only
// page or the first of three, auto-save as given.
struct Commands {
    // The members are built in this order and destroyed in reverse: the folder outlives the page
    // opened from it, and the page and the host exist before the commands are constructed from
    // them.
    QTemporaryDir folder;
    ShownPage shown;
    FakeImageHost host;
    ImageCommands commands{shown, host};
    int drawn = 0; // changes of what the viewer draws

    explicit Commands(bool autoSave, int pageCount = 1) {
        const QString file = folder.filePath("page.tif");
        VLImgFmtWriter writer = nullptr;
        EXPECT_EQ(VLImgFmt_OpenImageWriter(file.toUtf8().constData(), 4, &writer), 0);
        for (int i = 0; i < pageCount; ++i)
            EXPECT_EQ(VLImgFmt_SaveImageToWriter(writer, sheetOnLid().get(), nullptr), 0);
        EXPECT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
        shown.open(0, file);
        EXPECT_EQ(shown.pageCount(), pageCount);
        // The trip through the file must have kept the resolution, or the later resolution checks
        // would start from a wrong value.
        EXPECT_EQ(dpiOf(shown.image()), std::make_pair(100u, 200u));
        // Connected after the page is opened, so that opening isn't counted and the counter stays
        // at 0 until a command changes the picture. The lambda keeps this, so the object has to
        // stay where it was built.
        QObject::connect(&shown, &ShownPage::imageChanged, [this] { ++drawn; });
        commands.setAutoSave(autoSave);
    }
};

// The other options keep their defaults, so the row that asks for nothing also relies on those
// defaults asking for nothing.
AutoCropOptions cropOptions(bool crop) {
    AutoCropOptions options;
    options.crop = crop;
    return options;
}

// One command and what it must leave behind. A row runs twice, with auto-save off and on; the
// expected mark, page and drawn picture are the same both times, and just the number of saves
// differs.
struct EditRow {
    const char* name;
    std::function<void(Commands&)> command;
    bool marked;        // the page counts as changed after the command
    bool savedWithAuto; // auto-save writes it at once
    bool preview;       // the viewer draws a preview afterwards, not the page
    Size page;          // the page afterwards
    Size drawn;         // what the viewer draws afterwards
};

TEST(ImageCommandsTable, EachEditMarksSavesAndPreviewsAsItShould) {
    const Size page{200, 160};
    const Size turned{160, 200};
    // The sheet is 120 x 100, so the crop leaves 120 - 2 * 5 = 110 by 100 - 2 * 5 = 90.
    const Size sheet{110, 90}; // the sheet, less the crop's indent of 5 on each side
    const EditRow rows[] = {
        {"turned", [](Commands& c) { EXPECT_TRUE(c.commands.turn(ShownPage::Turn::Right)); }, true, true,
         false, turned, turned},
        {"adjusted, accepted",
         [](Commands& c) {
             // The result is 30 x 40 so that it can't be mistaken for the 200 x 160 page. The
             // local pointer is gone by the time the row is checked, so the page must not depend
             // on it.
             VLImage out = nullptr;
             VLBase_CreateImage(30, 40, VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_TOP, &out);
             const vl::ImagePtr preview(out);
             c.commands.adjustPreview(preview.get());
             c.commands.adjustEnded(preview.get(), true, {300, 300});
         },
         true, true, false, Size{30, 40}, Size{30, 40}},
        {"adjusted, rejected: the page back as it was, unmarked, auto-save still asked",
         [](Commands& c) {
             // The preview is on show before the rejection, so getting the 200 x 160 page back
             // proves that it was restored and not merely left alone.
             VLImage out = nullptr;
             VLBase_CreateImage(30, 40, VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_TOP, &out);
             const vl::ImagePtr preview(out);
             c.commands.adjustPreview(preview.get());
             c.commands.adjustEnded(preview.get(), false, {100, 200});
         },
         false, true, false, page, page},
        {"adjusted without a result", [](Commands& c) { c.commands.adjustEnded(nullptr, true, {}); }, false,
         true, false, page, page},
        {"auto-crop with nothing asked for",
         [](Commands& c) { EXPECT_FALSE(c.commands.autoCrop(cropOptions(false))); }, false, false, false,
         page, page},
        {"auto-crop", [](Commands& c) { EXPECT_TRUE(c.commands.autoCrop(cropOptions(true))); }, true, true,
         false, sheet, sheet},
        {"edited",
         [](Commands& c) {
             VLImage out = nullptr;
             VLBase_CreateImage(30, 40, VLBASE_IMGTYPE_GRAY, VLBASE_IMGORIGIN_TOP, &out);
             // The picture is handed over as a temporary, unlike in the adjust calls, which just
             // lend theirs through get().
             EXPECT_TRUE(c.commands.edited(vl::ImagePtr(out)));
         },
         true, true, false, Size{30, 40}, Size{30, 40}},
        {"editor without a picture", [](Commands& c) { EXPECT_FALSE(c.commands.edited(nullptr)); }, false,
         false, false, page, page},
        {"side bar preview of a smaller source",
         [](Commands& c) {
             const vl::ImagePtr source = makeImage(50, 40);
             c.commands.preview(source.get(), 10, 10, 1.0, false);
         },
         false, false, true, page, Size{50, 40}},
        {"side bar Ok after a preview",
         [](Commands& c) {
             // Ok turns the preview into the page and marks it, but asks for no save even with
             // auto-save on; in this it differs from the turn, the crop and the editor.
             const vl::ImagePtr source = makeImage(50, 40);
             c.commands.preview(source.get(), 10, 10, 1.0, false);
             c.commands.sideBarEnded(true);
         },
         true, false, false, Size{50, 40}, Size{50, 40}},
        {"side bar Cancel after a preview",
         [](Commands& c) {
             const vl::ImagePtr source = makeImage(50, 40);
             c.commands.preview(source.get(), 10, 10, 1.0, false);
             c.commands.sideBarEnded(false);
         },
         false, false, false, page, page},
        {"side bar Cancel after a turn keeps the turn's mark",
         [](Commands& c) {
             // The one save expected with auto-save on is the turn's; Cancel adds none and must
             // not clear the mark the turn has set.
             c.commands.turn(ShownPage::Turn::Left);
             c.commands.sideBarEnded(false);
         },
         true, true, false, turned, turned},
    };
    for (const EditRow& row : rows) {
        for (bool autoSave : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (autoSave ? ", auto-save on" : ", auto-save off"));
            // A new page and host for each run, so the mark and the count of saves start afresh.
            Commands c(autoSave);
            row.command(c);
            EXPECT_EQ(c.shown.isModified(), row.marked);
            // The comparison is exact: a command that saves twice fails as surely as one that
            // doesn't save.
            EXPECT_EQ(c.host.saves, autoSave && row.savedWithAuto ? 1 : 0);
            EXPECT_EQ(c.shown.hasPreview(), row.preview);
            EXPECT_EQ(sizeOf(c.shown.image()), row.page);
            EXPECT_EQ(sizeOf(c.shown.drawnImage()), row.drawn);
        }
    }
}

TEST(ImageCommandsTable, AutoSaveSeesThePageAlreadyMarkedAndDrawn) {
    Commands c(true);
    // If the command saved before it finished its work, the hook would see an unmarked page of 200
    // x 160 and no change drawn.
    c.host.onSave = [&] {
        EXPECT_TRUE(c.shown.isModified());
        EXPECT_EQ(sizeOf(c.shown.image()), (Size{110, 90}));
        EXPECT_GE(c.drawn, 1) << "the viewer and the window follow before the save";
    };
    EXPECT_TRUE(c.commands.autoCrop(cropOptions(true)));
    // Proves that the hook ran; without this its expectations could be skipped unnoticed.
    EXPECT_EQ(c.host.saves, 1);
}

TEST(ImageCommandsTable, WhatTheCommandsMakeKeepsThePagesResolution) {
    {
        Commands c(false);
        ASSERT_TRUE(c.commands.autoCrop(cropOptions(true)));
        EXPECT_EQ(dpiOf(c.shown.image()), std::make_pair(100u, 200u));
    }
    {
        Commands c(false);
        // The new picture is given no resolution here, so the 100 x 200 read afterwards has to
        // come from the page it replaces.
        VLImage out = nullptr;
        VLBase_CreateImage(30, 40, VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_TOP, &out);
        ASSERT_TRUE(c.commands.edited(vl::ImagePtr(out)));
        EXPECT_EQ(dpiOf(c.shown.image()), std::make_pair(100u, 200u));
    }
    {
        // The adjustment's result takes the resolution the page had before its previews.
        Commands c(false);
        VLImage out = nullptr;
        VLBase_CreateImage(30, 40, VLBASE_IMGTYPE_RGB, VLBASE_IMGORIGIN_TOP, &out);
        const vl::ImagePtr result(out);
        // The caller supplies the resolution, and it has to be read while the page still holds its
        // own picture, before a preview takes its place.
        c.commands.adjustEnded(result.get(), true, ImageCommands::resolutionOf(c.shown.image()));
        EXPECT_EQ(dpiOf(c.shown.image()), std::make_pair(100u, 200u));
    }
}

TEST(ImageCommandsTable, PreviewLeavesItsSourceAndOffersOkOnlyForASinglePageFile) {
    for (int pageCount : {1, 3}) {
        SCOPED_TRACE(pageCount);
        // Auto-save is on to show that a preview alone doesn't cause a save.
        Commands c(true, pageCount);
        const vl::ImagePtr source = sheetOnLid();
        c.commands.preview(source.get(), 0, 0, 1.0, true);
        EXPECT_EQ(c.host.sideBarOk, pageCount == 1);
        EXPECT_EQ(c.host.saves, 0);
        // The source keeps its colour; the preview of "enhance text" is only black and white.
        uint8_t* data = nullptr;
        VLBase_GetImageData(source.get(), &data);
        EXPECT_EQ(data[0], 0);
        VLImageInfo info{};
        ASSERT_EQ(VLBase_GetImageInfo(c.shown.drawnImage(), &info), 0);
        std::set<int> values;
        uint8_t* shown = nullptr;
        VLBase_GetImageData(c.shown.drawnImage(), &shown);
        // Counts the bytes of a row that hold pixels and leaves out the padding up to widthStep. A
        // binary row packs eight pixels into a byte: 200 pixels take (200 + 7) / 8 = 25 bytes,
        // against 600 in colour.
        const uint32_t bytes = info.type == VLBASE_IMGTYPE_BINARY ? (info.width + 7) / 8 : info.width * 3;
        for (uint32_t y = 0; y < info.height; ++y)
            for (uint32_t x = 0; x < bytes; ++x)
                values.insert(shown[y * info.widthStep + x]);
        // A byte of a binary picture can hold black and white pixels together and so take other
        // values than 0 and 255; its type already limits it to two tones.
        if (info.type != VLBASE_IMGTYPE_BINARY) {
            for (int v : values)
                EXPECT_TRUE(v == 0 || v == 255) << v;
        }
    }
    // A null source changes nothing.
    Commands c(false);
    c.commands.preview(nullptr, 0, 0, 1.0, false);
    EXPECT_FALSE(c.shown.hasPreview());
    EXPECT_EQ(c.drawn, 0);
}

TEST(ImageCommandsTable, FilesToRotateFollowTheListSelectionAndCurrentPage) {
    PageList pages;
    pages.place({"/p/1.png", "/p/2.png", "/p/3.png", "/p/4.png", "/p/5.png"}, 0, false, false);
    // The order matters, as selectOnly would drop a selection made before it. Positions count from
    // 0, so files 4 and 2 are selected, in that order, while the result below is expected in list
    // order: 2, then 4.
    pages.selectOnly(3);
    pages.setSelected(1, true);
    struct Row {
        int pageType;
        int current;
        QStringList files;
    };
    // The current page counts from 0, so 2 means 3.png, and -1 means that there is none. Odd and
    // even count from 1, so 1.png is odd. An unknown page type gives no files.
    const Row rows[] = {
        {PagesCurrent, 2, {"/p/3.png"}},
        {PagesCurrent, -1, {}},
        {PagesSelected, 2, {"/p/2.png", "/p/4.png"}},
        {PagesOdd, 2, {"/p/1.png", "/p/3.png", "/p/5.png"}},
        {PagesEven, 2, {"/p/2.png", "/p/4.png"}},
        {PagesAll, -1, {"/p/1.png", "/p/2.png", "/p/3.png", "/p/4.png", "/p/5.png"}},
        {99, 2, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ImageCommands::filesToRotate(pages, row.pageType, row.current), row.files)
            << row.pageType << " " << row.current;
    EXPECT_TRUE(ImageCommands::filesToRotate(PageList(), PagesAll, -1).isEmpty());
}

TEST(ImageCommandsTable, InformationFactsOfTheShownPage) {
    // Without an image there are no facts at all, rather than facts full of zeros.
    EXPECT_FALSE(ImageCommands::infoFacts(nullptr, 0));
    const vl::ImagePtr page = sheetOnLid();
    // The frame isn't read from the image: the number passed in comes back unchanged in the facts.
    const std::optional<ImageInfoFacts> facts = ImageCommands::infoFacts(page.get(), 2);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->width, 200u);
    EXPECT_EQ(facts->height, 160u);
    EXPECT_EQ(facts->type, uint32_t(VLBASE_IMGTYPE_RGB));
    EXPECT_EQ(facts->xDpi, 100u);
    EXPECT_EQ(facts->yDpi, 200u);
    EXPECT_EQ(facts->frame, 2);
}

} // namespace
