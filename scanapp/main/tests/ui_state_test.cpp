// The enabling rules of the main window's commands, one row per state.
#include "UiState.h"

#include <gtest/gtest.h>

namespace {

// Checks computeUiFlags against a table in which each row pairs one window state with one flag and
// its expected value. state() builds the inputs, the constants name the states that several rows
// share, and the single test at the end walks through the table. The rows copy the constants when
// the program starts, so a new state must be defined above the table. A further check then takes
// just one more row.
struct Row {
    // Printed when the row fails, and the only thing in the message that tells which row it was.
    const char* name;
    UiInputs in;
    // A pointer to a bool member of UiFlags, which lets one loop check a different flag in each
    // row.
    bool UiFlags::*flag;
    bool expected;
};

// The arguments are positional, and -1 stands for no current item or page. The last four default
// to false, but setting a later one means writing out those before it: an open device needs
// scanning and signedIn given first.
UiInputs state(bool image, int n, bool selected, int index, int pages, int page, bool scanning = false,
               bool signedIn = false, bool device = false, bool preview = false) {
    UiInputs in;
    in.imageShown = image;
    in.itemCount = n;
    in.anySelected = selected;
    in.currIndex = index;
    in.pageCount = pages;
    in.currPage = page;
    in.scanning = scanning;
    in.signedIn = signedIn;
    in.deviceOpen = device;
    in.sideBarPreview = preview;
    return in;
}

const UiInputs kEmpty = state(false, 0, false, -1, 0, -1);
// Item 1 of 0 to 2 is the middle one, so both previous and next are possible. Page 0 of 1 is first
// and last at once, so the page commands checked for it are off.
const UiInputs kOnePage = state(true, 3, true, 1, 1, 0);
const UiInputs kTwoPagesFirst = state(true, 3, true, 1, 2, 0);
// At the end in two ways: item 2 of 3 and page 1 of 2, both counted from 0. It serves the rows on
// the last item and those on the last page.
const UiInputs kTwoPagesLast = state(true, 3, true, 2, 2, 1);
// Same item and page as kOnePage, but signed in with a device open and scanning. Save turns from
// enabled to disabled between the two, while the image commands stay enabled.
const UiInputs kScanningWithPages = state(true, 3, true, 1, 1, 0, true, true, true);
// This state and the next two each add one input to the one before: device open, then signed in,
// then scanning. The device log goes from disabled to enabled and back to disabled along the way.
const UiInputs kDeviceIdle = state(false, 0, false, -1, 0, -1, false, false, true);
const UiInputs kAdminDeviceIdle = state(false, 0, false, -1, 0, -1, false, true, true);
const UiInputs kAdminDeviceScanning = state(false, 0, false, -1, 0, -1, true, true, true);
// The one state with the side bar preview on. It also has a single item at index 0, so previous
// and the jump to a number have nowhere to go.
const UiInputs kPreviewed = state(true, 1, false, 0, 1, 0, false, false, false, true);
// Items are listed but none is current. Previous and next are both expected to be enabled here,
// unlike in the empty list.
const UiInputs kListNoCurrent = state(false, 3, false, -1, 0, -1);
// An item is current and the page is 0, yet there are 0 pages and no image. Comparing the page
// only with the last index, 0 - 1 = -1, would find them different and enable the last-page
// command; the row expects it off.
const UiInputs kUnreadableCurrent = state(false, 3, false, 0, 0, 0);

// Many rules are held from both sides by rows with different states: save is on for one page, and
// off for two pages, for an empty list and during a scan. When a rule changes, look for all rows
// that name its flag.
const Row kRows[] = {
    {"nothing listed: open enabled", kEmpty, &UiFlags::open, true},
    {"nothing listed: save disabled", kEmpty, &UiFlags::save, false},
    {"nothing listed: close all disabled", kEmpty, &UiFlags::closeAll, false},
    {"nothing listed: previous disabled", kEmpty, &UiFlags::previous, false},
    {"nothing listed: rotate menu disabled", kEmpty, &UiFlags::rotateMenu, false},
    {"no device: scan commands disabled", kEmpty, &UiFlags::scanCommands, false},
    {"no device: scan menu (device selection) enabled", kEmpty, &UiFlags::scanMenu, true},
    {"device idle: scan commands enabled", kDeviceIdle, &UiFlags::scanCommands, true},
    {"device idle, not signed in: device log disabled", kDeviceIdle, &UiFlags::deviceLog, false},
    {"device idle, not signed in: sign in enabled", kDeviceIdle, &UiFlags::signIn, true},
    {"admin, device idle: device log enabled", kAdminDeviceIdle, &UiFlags::deviceLog, true},
    {"admin, device idle: sign in disabled", kAdminDeviceIdle, &UiFlags::signIn, false},
    {"admin, device idle: signed-in commands", kAdminDeviceIdle, &UiFlags::signedInCommands, true},
    {"admin scanning: driver log stays enabled", kAdminDeviceScanning, &UiFlags::driverLog, true},
    {"admin scanning: device log disabled", kAdminDeviceScanning, &UiFlags::deviceLog, false},
    {"scanning: scan commands disabled", kAdminDeviceScanning, &UiFlags::scanCommands, false},
    {"scanning: scan menu disabled", kScanningWithPages, &UiFlags::scanMenu, false},
    {"scanning: open disabled", kScanningWithPages, &UiFlags::open, false},
    {"scanning: save disabled", kScanningWithPages, &UiFlags::save, false},
    {"scanning: close selected disabled", kScanningWithPages, &UiFlags::closeFile, false},
    {"scanning: sort disabled", kScanningWithPages, &UiFlags::sortPages, false},
    {"scanning: drops refused", kScanningWithPages, &UiFlags::acceptDrops, false},
    {"scanning: image commands stay", kScanningWithPages, &UiFlags::imageCommands, true},
    {"one page: save enabled", kOnePage, &UiFlags::save, true},
    {"one page: page box hidden", kOnePage, &UiFlags::pageBoxShown, false},
    {"one page: multi-page menu disabled", kOnePage, &UiFlags::multiPagesMenu, false},
    {"one page: next page disabled", kOnePage, &UiFlags::nextPage, false},
    {"one page: first page disabled at page 0", kOnePage, &UiFlags::firstPage, false},
    {"one page: last page disabled on the only page", kOnePage, &UiFlags::lastPage, false},
    {"one page, middle item: previous", kOnePage, &UiFlags::previous, true},
    {"one page, middle item: next", kOnePage, &UiFlags::next, true},
    {"one page: jump enabled with 3 items", kOnePage, &UiFlags::openPageNum, true},
    {"one page: full screen", kOnePage, &UiFlags::fullscreen, true},
    {"one page: side bar shown with an image", kOnePage, &UiFlags::sideBarShown, true},
    {"two pages: save disabled", kTwoPagesFirst, &UiFlags::save, false},
    {"two pages: page box shown", kTwoPagesFirst, &UiFlags::pageBoxShown, true},
    {"two pages: multi-page menu enabled", kTwoPagesFirst, &UiFlags::multiPagesMenu, true},
    {"two pages, first: next page", kTwoPagesFirst, &UiFlags::nextPage, true},
    {"two pages, first: previous page disabled", kTwoPagesFirst, &UiFlags::previousPage, false},
    {"two pages, last: previous page", kTwoPagesLast, &UiFlags::previousPage, true},
    {"two pages, last: next page disabled", kTwoPagesLast, &UiFlags::nextPage, false},
    {"last item: next disabled", kTwoPagesLast, &UiFlags::next, false},
    {"last item: last disabled", kTwoPagesLast, &UiFlags::last, false},
    {"last item: first enabled", kTwoPagesLast, &UiFlags::first, true},
    {"previewed side bar: adjust disabled", kPreviewed, &UiFlags::adjust, false},
    {"previewed side bar: jump needs two items", kPreviewed, &UiFlags::openPageNum, false},
    {"one item current: previous disabled", kPreviewed, &UiFlags::previous, false},
    {"no current item: previous enabled", kListNoCurrent, &UiFlags::previous, true},
    {"no current item: next enabled", kListNoCurrent, &UiFlags::next, true},
    {"no current item: image info disabled", kListNoCurrent, &UiFlags::imageInfo, false},
    {"no selection: delete disabled", kListNoCurrent, &UiFlags::deleteFile, false},
    {"no selection: move to disabled", kListNoCurrent, &UiFlags::moveTo, false},
    {"list without image: rotate menu enabled", kListNoCurrent, &UiFlags::rotateMenu, true},
    {"list without image: export enabled", kListNoCurrent, &UiFlags::exportFiles, true},
    {"unreadable current file: page commands off", kUnreadableCurrent, &UiFlags::lastPage, false},
    {"unreadable current file: no image commands", kUnreadableCurrent, &UiFlags::imageCommands, false},
};

TEST(UiStateTable, EveryRowGivesItsFlag) {
    for (const Row& row : kRows) {
        const UiFlags flags = computeUiFlags(row.in);
        // EXPECT lets the loop go on after a failure, so one run reports every row that a changed
        // rule affects.
        EXPECT_EQ(flags.*(row.flag), row.expected) << row.name;
    }
}

} // namespace
