// The page saver's plans: which way the shown page is saved (in place, into its own cache file, under
// a chosen name, not at all), what the window does around the write, and the save parameters a plan
// takes from the stored settings or from the last chosen name.
#include "PageSaver.h"

#include "shared/ConfigAccess.h"
#include "shared/tests/config_test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using Kind = SavePlan::Kind;

std::vector<int> valuesOf(const SaveParams& params) {
    return {params.jpegQuality, params.tiffCompBW, params.tiffCompClr, params.tiffQuality};
}

// Stores the given [saveParam] values (-1: the key is left out).
void storeSaveParams(int jpegQuality, int tiffCompBW, int tiffCompClr, int tiffQuality) {
    const struct {
        const char* key;
        int value;
    } keys[] = {{"jpegQuality", jpegQuality},
                {"tiffCompBW", tiffCompBW},
                {"tiffCompClr", tiffCompClr},
                {"tiffQuality", tiffQuality}};
    for (const auto& key : keys)
        if (key.value != -1) setCfgInt("saveParam", key.key, key.value);
}

class SaverConfig : public testing::Test {
protected:
    void SetUp() override { removeConfigFolder(); }
    void TearDown() override { removeConfigFolder(); }
};

// The facts of a shown page: a single-page file, listed and shown.
ShownPageFacts shown(const char* file, bool cachePage, bool document, const char* saveAsPath = "") {
    ShownPageFacts page;
    page.file = QString::fromUtf8(file);
    page.index = 0;
    page.pageCount = 1;
    page.imageShown = true;
    page.cachePage = cachePage;
    page.document = document;
    page.saveAsPath = QString::fromUtf8(saveAsPath);
    return page;
}

struct PlanCase {
    const char* name;
    ShownPageFacts page;
    SaveRequest request;
    Kind kind;
    const char* target;
    const char* dialogFolder;
    bool mayReplace;
    bool resetMouseState;
    bool quiet;
};

void PrintTo(const PlanCase& c, std::ostream* os) {
    *os << c.name;
}

class SavePlanTable : public testing::TestWithParam<PlanCase> {};

TEST_P(SavePlanTable, ChoosesTheWayAndWhatGoesAroundTheWrite) {
    const PlanCase& c = GetParam();
    PageSaver saver;
    const SavePlan plan = saver.plan(c.page, c.request);
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.target.toStdString(), c.target);
    EXPECT_EQ(plan.dialogFolder.toStdString(), c.dialogFolder);
    EXPECT_EQ(plan.asksName, c.kind == Kind::ChosenName);
    EXPECT_EQ(plan.refusesListed, c.kind == Kind::ChosenName);
    EXPECT_FALSE(plan.ocr) << "recognition comes only from a chosen filter";
    EXPECT_EQ(plan.mayReplace, c.mayReplace);
    EXPECT_EQ(plan.resetMouseState, c.resetMouseState);
    EXPECT_EQ(plan.quiet, c.quiet);
    EXPECT_EQ(plan.notice, c.kind == Kind::NotSaved);
}

ShownPageFacts withPages(ShownPageFacts page, int count) {
    page.pageCount = count;
    return page;
}

ShownPageFacts withIndex(ShownPageFacts page, int index) {
    page.index = index;
    return page;
}

ShownPageFacts withoutImage(ShownPageFacts page) {
    page.imageShown = false;
    return page;
}

// Requests: {automatic, autoSave, pageSwitch}.
constexpr SaveRequest kSave{false, false, false};         // the Save command, auto-save off
constexpr SaveRequest kSaveAutoOn{false, true, false};    // the Save command, auto-save on
constexpr SaveRequest kSwitchAsked{false, false, true};   // page switch, the user answered Yes
constexpr SaveRequest kSwitchAskedOn{false, true, true};  // page switch of a document with auto-save on
constexpr SaveRequest kAutomatic{true, true, false};      // auto-save after an edit
constexpr SaveRequest kSwitchAutomatic{true, true, true}; // auto-save before a page switch

const ShownPageFacts kFile = shown("/scans/a.png", false, false);
const ShownPageFacts kDocument = shown("/docs/manual.pdf", false, true, "/out/page.jpg");
const ShownPageFacts kCache = shown("/cache/p1.jpg", true, false);
const ShownPageFacts kCacheNamed = shown("/cache/p1.jpg", true, false, "/out/scan.jpg");
const ShownPageFacts kCacheNamedAtRoot = shown("/cache/p1.jpg", true, false, "/scan.jpg");

INSTANTIATE_TEST_SUITE_P(
    Table, SavePlanTable,
    testing::Values(
        // A file outside the cache folder is rewritten in place, whoever asks.
        PlanCase{"file, Save", kFile, kSave, Kind::InPlace, "/scans/a.png", "", false, false, false},
        PlanCase{"file, auto-save", kFile, kAutomatic, Kind::InPlace, "/scans/a.png", "", false, false, true},
        PlanCase{"file, auto-save on a page switch", kFile, kSwitchAutomatic, Kind::InPlace, "/scans/a.png",
                 "", false, true, true},
        PlanCase{"file, Save with auto-save on", kFile, kSaveAutoOn, Kind::InPlace, "/scans/a.png", "", false,
                 false, true},
        PlanCase{"file, Yes on a page switch", kFile, kSwitchAsked, Kind::InPlace, "/scans/a.png", "", false,
                 false, false},
        // A document only under a chosen name; auto-save leaves it unsaved.
        PlanCase{"document, Save", kDocument, kSave, Kind::ChosenName, "", "/out", false, false, false},
        PlanCase{"document, auto-save", kDocument, kAutomatic, Kind::NotSaved, "/docs/manual.pdf", "", false,
                 false, false},
        PlanCase{"document, auto-save on a page switch", kDocument, kSwitchAutomatic, Kind::NotSaved,
                 "/docs/manual.pdf", "", false, false, false},
        PlanCase{"document, Yes on a page switch with auto-save on", kDocument, kSwitchAskedOn,
                 Kind::ChosenName, "", "/out", false, true, true},
        // A cache page: into its own file with auto-save, else under a chosen name.
        PlanCase{"cache page, Save", kCache, kSave, Kind::ChosenName, "", "", false, false, false},
        PlanCase{"cache page, Yes on a page switch", kCache, kSwitchAsked, Kind::ChosenName, "", "", false,
                 false, false},
        PlanCase{"cache page, Save with a remembered name", kCacheNamed, kSave, Kind::ChosenName, "", "/out",
                 false, false, false},
        PlanCase{"cache page, remembered name at the root", kCacheNamedAtRoot, kSave, Kind::ChosenName, "",
                 "", false, false, false},
        PlanCase{"cache page, auto-save", kCache, kAutomatic, Kind::OwnFile, "/cache/p1.jpg", "", true, false,
                 true},
        PlanCase{"cache page, auto-save on a page switch", kCacheNamed, kSwitchAutomatic, Kind::OwnFile,
                 "/cache/p1.jpg", "", true, true, true},
        PlanCase{"cache page, Save with auto-save on", kCache, kSaveAutoOn, Kind::OwnFile, "/cache/p1.jpg",
                 "", true, false, true},
        // Only a listed single-page file with its image shown is saved.
        PlanCase{"multi-page file", withPages(kFile, 2), kSave, Kind::Nothing, "", "", false, false, false},
        PlanCase{"multi-page cache file, auto-save", withPages(kCache, 3), kAutomatic, Kind::Nothing, "", "",
                 false, false, false},
        PlanCase{"file without pages", withPages(kFile, 0), kSave, Kind::Nothing, "", "", false, false,
                 false},
        PlanCase{"no current item", withIndex(kFile, -1), kSave, Kind::Nothing, "", "", false, false, false},
        PlanCase{"no image shown", withoutImage(kCache), kAutomatic, Kind::Nothing, "", "", false, false,
                 false}));

// Auto-save tells once that a document's page stays unsaved, until another file is shown or another
// document is saved automatically.
TEST(PageSaverNotice, IsGivenOncePerDocument) {
    const ShownPageFacts manual = shown("/docs/manual.pdf", false, true);
    const ShownPageFacts report = shown("/docs/report.ofd", false, true);
    const struct Step {
        const char* what;
        bool otherFileShownFirst;
        const ShownPageFacts* page;
        SaveRequest request;
        bool notice;
    } steps[] = {
        {"first edit", false, &manual, kAutomatic, true},
        {"second edit", false, &manual, kAutomatic, false},
        {"Save is no auto-save", false, &manual, kSave, false},
        {"third edit", false, &manual, kSwitchAutomatic, false},
        {"another document", false, &report, kAutomatic, true},
        {"back to the first", false, &manual, kAutomatic, true},
        {"shown again", true, &manual, kAutomatic, true},
        {"and edited again", false, &manual, kAutomatic, false},
    };
    PageSaver saver;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.otherFileShownFirst) saver.otherFileShown();
        EXPECT_EQ(saver.plan(*step.page, step.request).notice, step.notice);
    }
}

struct StoredCase {
    const char* name;
    int stored[4]; // -1: not stored
    std::vector<int> expected;
};

void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.name;
}

class SaveParamsFromSettings : public SaverConfig, public testing::WithParamInterface<StoredCase> {};

// The parameters are those the save dialog's getters give while it is not shown: the stored ones,
// each with its default.
TEST_P(SaveParamsFromSettings, AreTheStoredOnesWithTheirDefaults) {
    const StoredCase& c = GetParam();
    storeSaveParams(c.stored[0], c.stored[1], c.stored[2], c.stored[3]);
    PageSaver saver;
    EXPECT_EQ(valuesOf(saver.plan(kCache, kAutomatic).params), c.expected) << "own file, no name chosen";
    SavePlan chosen = saver.plan(kCache, kSave);
    saver.nameChosen(&chosen, QStringLiteral("/out/a.tif"), false, false);
    EXPECT_EQ(valuesOf(chosen.params), c.expected) << "chosen name";
    SavePlan copy = PageSaver::copyPlan(false);
    saver.nameChosen(&copy, QStringLiteral("/out/b.tif"), false, false);
    EXPECT_EQ(valuesOf(copy.params), c.expected) << "copy";
}

INSTANTIATE_TEST_SUITE_P(Table, SaveParamsFromSettings,
                         testing::Values(StoredCase{"nothing stored", {-1, -1, -1, -1}, {80, 1, 1, 80}},
                                         StoredCase{"all stored", {95, 2, 2, 60}, {95, 2, 2, 60}},
                                         StoredCase{"no compression", {0, 0, 0, 0}, {0, 0, 0, 0}},
                                         StoredCase{"colour only", {-1, -1, 2, 30}, {80, 1, 2, 30}}));

// A chosen name brings the parameters stored when the dialog closed (its option button may have
// changed them), which later own-file saves of cache pages keep using; a cancelled dialog and a copy
// change nothing of that.
TEST_F(SaverConfig, AChosenNameKeepsItsParametersForLaterOwnFileSaves) {
    PageSaver saver;
    storeSaveParams(70, 0, 0, 70);
    EXPECT_EQ(valuesOf(saver.plan(kCache, kAutomatic).params), (std::vector<int>{70, 0, 0, 70}));
    storeSaveParams(71, 0, 0, 71);
    EXPECT_EQ(valuesOf(saver.plan(kCache, kAutomatic).params), (std::vector<int>{71, 0, 0, 71}))
        << "no name chosen yet: read again";

    SavePlan chosen = saver.plan(kCache, kSave);
    storeSaveParams(90, 2, 2, 40); // changed in the dialog
    saver.nameChosen(&chosen, QStringLiteral("/out/scan.pdf"), true, false);
    EXPECT_EQ(chosen.target, QStringLiteral("/out/scan.pdf"));
    EXPECT_TRUE(chosen.ocr);
    EXPECT_FALSE(chosen.mayReplace);
    EXPECT_EQ(valuesOf(chosen.params), (std::vector<int>{90, 2, 2, 40}));

    const std::vector<int> kept{90, 2, 2, 40};
    storeSaveParams(50, 1, 1, 50);
    EXPECT_EQ(valuesOf(saver.plan(kCacheNamed, kAutomatic).params), kept);

    saver.plan(kCacheNamed, kSave); // a dialog then cancelled
    EXPECT_EQ(valuesOf(saver.plan(kCacheNamed, kSwitchAutomatic).params), kept);

    SavePlan copy = PageSaver::copyPlan(true);
    saver.nameChosen(&copy, QStringLiteral("/out/copy.jpg"), false, true);
    EXPECT_TRUE(copy.mayReplace);
    EXPECT_TRUE(copy.quiet);
    EXPECT_EQ(valuesOf(copy.params), (std::vector<int>{50, 1, 1, 50}));
    EXPECT_EQ(valuesOf(saver.plan(kCacheNamed, kAutomatic).params), kept);

    // A document saved under a chosen name brings its parameters too.
    SavePlan document = saver.plan(shown("/docs/a.pdf", false, true), kSave);
    saver.nameChosen(&document, QStringLiteral("/out/page.jpg"), false, true);
    EXPECT_TRUE(document.mayReplace);
    EXPECT_EQ(valuesOf(saver.plan(kCacheNamed, kAutomatic).params), (std::vector<int>{50, 1, 1, 50}));
}

} // namespace
