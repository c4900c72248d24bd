// The connection to the manager: loading it, the source filter, names, the hooked window procedure
// and the remembered source.
#include "ClientFixture.h"

#include <ostream>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Runs the connection calls of the VLTwain interface against scripted sources and checks return
// codes, output arguments and side effects. A test adds its sources through the fixture first and
// then connects, which gives it dsm_; the handles it opens go into opened_ or are closed by hand.
// Two observers back up the return codes: FormerProcedureCounter counts the messages that pass the
// hook on each window, and each fake source keeps the requests it received. Across the tests 0
// stands for success, 3 for an invalid argument or index and 1 for other failures.
struct FilterCase {
    const char* productName;
    TW_UINT16 majorVersion;
    bool accepted;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// FilterCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << "\"" << c.productName << "\" version " << c.majorVersion;
}

class SourceFilter : public ClientTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(SourceFilter, KeepsTheMakersSourcesOnly) {
    addSource(GetParam().productName, GetParam().majorVersion);
    connect();
    unsigned count = 0;
    // Fatal on failure, because the count below means nothing if the call did not succeed.
    ASSERT_EQ(VLTwain_GetDSCount(dsm_, &count), 0);
    EXPECT_EQ(count, GetParam().accepted ? 1u : 0u) << GetParam().productName;
}

// The name must start with VORLASCAN at its first character, in capitals and complete, and the
// major version must be exactly 4: both 3 and 5 are refused, so it is not a minimum. VORLASCA is
// one letter short, and the leading space moves the match off the start.
INSTANTIATE_TEST_SUITE_P(Identities, SourceFilter,
                         testing::Values(FilterCase{"VORLASCAN R700 TWAIN", 4, true},
                                         FilterCase{"VORLASCAN", 4, true},
                                         FilterCase{"VORLASCAN R700 TWAIN", 3, false},
                                         FilterCase{"VORLASCAN R700 TWAIN", 5, false},
                                         FilterCase{"vorlascan R700 TWAIN", 4, false},
                                         FilterCase{" VORLASCAN R700", 4, false},
                                         FilterCase{"VORLASCA", 4, false}, FilterCase{"", 4, false}));

using Connection = ClientTest;

// Indexes count the accepted sources, not the manager's positions. R500 is fourth in the manager's
// list but gets index 1, since the foreign name and the version 3 source drop out. Index 2 equals
// the count and is therefore already out of range.
TEST_F(Connection, ListsOnlyTheMakersSourcesInTheManagersOrder) {
    addSource("VORLASCAN R700 TWAIN");
    addSource("Other Camera");
    addSource("VORLASCAN R600 TWAIN", 3);
    addSource("VORLASCAN R500 TWAIN");
    connect();
    unsigned count = 0;
    ASSERT_EQ(VLTwain_GetDSCount(dsm_, &count), 0);
    ASSERT_EQ(count, 2u);
    char name[64];
    ASSERT_EQ(VLTwain_GetDSNameWithIndex(dsm_, 0, name, sizeof(name)), 0);
    EXPECT_STREQ(name, "VORLASCAN R700 TWAIN");
    ASSERT_EQ(VLTwain_GetDSNameWithIndex(dsm_, 1, name, sizeof(name)), 0);
    EXPECT_STREQ(name, "VORLASCAN R500 TWAIN");
    EXPECT_EQ(VLTwain_GetDSNameWithIndex(dsm_, 2, name, sizeof(name)), 3);
}

TEST_F(Connection, WithoutTheMakersSourcesIsOpenButEmpty) {
    addSource("Other Camera");
    connect();
    // Starts at a wrong value so that the zero below proves the call wrote it.
    unsigned count = 99;
    EXPECT_EQ(VLTwain_GetDSCount(dsm_, &count), 0);
    EXPECT_EQ(count, 0u);
    char name[64];
    EXPECT_EQ(VLTwain_GetDSNameWithIndex(dsm_, 0, name, sizeof(name)), 3);
    VLTwainDS ds = nullptr;
    // An empty list is no error when connecting or counting; only the attempt to open something
    // from it fails, and the handle stays null.
    EXPECT_EQ(VLTwain_OpenDefaultDS(dsm_, &ds), 1);
    EXPECT_EQ(ds, nullptr);
}

struct NameBufferCase {
    const char* productName;
    int extraBytes; // buffer length minus the name's length
    int result;
};

void PrintTo(const NameBufferCase& c, std::ostream* os) {
    *os << "\"" << c.productName << "\" with " << c.extraBytes << " spare bytes";
}

class NameBuffer : public ClientTest, public testing::WithParamInterface<NameBufferCase> {};

// Both name functions must apply the same limit, so each case runs through the index variant and
// then through the opened source. For the 20 characters of VORLASCAN R700 TWAIN, a length of 21
// succeeds while 20 and 19 are refused.
TEST_P(NameBuffer, NeedsRoomForTheNameAndItsTerminator) {
    addSource(GetParam().productName);
    connect();
    const std::size_t length = std::strlen(GetParam().productName);
    // With -1 the addition wraps around in std::size_t and still yields the length minus one, 19
    // for a name of 20.
    const unsigned bufLen = static_cast<unsigned>(length + GetParam().extraBytes);
    // One byte more than the call is told about, filled with a character the names do not contain,
    // so that a write shows up.
    std::vector<char> buffer(bufLen + 1, '#');
    EXPECT_EQ(VLTwain_GetDSNameWithIndex(dsm_, 0, buffer.data(), bufLen), GetParam().result);
    if (GetParam().result == 0) {
        EXPECT_EQ(std::string(buffer.data()), GetParam().productName);
    } else {
        EXPECT_EQ(buffer[0], '#') << "a refused copy leaves the buffer untouched";
    }
    VLTwainDS ds = nullptr;
    ASSERT_EQ(VLTwain_OpenDS(dsm_, 0, &ds), 0);
    opened_.push_back(ds);
    // The first call may have left the name behind; the refill gives the second call the same
    // starting point.
    std::fill(buffer.begin(), buffer.end(), '#');
    EXPECT_EQ(VLTwain_GetDSName(ds, buffer.data(), bufLen), GetParam().result);
}

// The last name has 32 characters, the nominal maximum of a TW_STR32, and needs a buffer of 33.
INSTANTIATE_TEST_SUITE_P(Lengths, NameBuffer,
                         testing::Values(NameBufferCase{"VORLASCAN R700 TWAIN", 1, 0},
                                         NameBufferCase{"VORLASCAN R700 TWAIN", 0, 1},
                                         NameBufferCase{"VORLASCAN R700 TWAIN", -1, 1},
                                         NameBufferCase{"VORLASCAN", 1, 0},
                                         NameBufferCase{"VORLASCAN 0123456789012345678901", 1, 0}));

// The product name fills its field to the last byte and has no terminator, so a reader that trusts
// strlen would run into the neighbouring field. The real name at the front is needed to pass the
// source filter.
TEST_F(Connection, NameFillingItsWholeFieldIsReadNoFurther) {
    FakeSourceSetup setup;
    std::memset(setup.productName, 'X', sizeof(setup.productName));
    std::memcpy(setup.productName, "VORLASCAN", 9);
    addSource(setup);
    connect();
    char name[64];
    ASSERT_EQ(VLTwain_GetDSNameWithIndex(dsm_, 0, name, sizeof(name)), 0);
    EXPECT_EQ(std::strlen(name), sizeof(TW_STR32));
    // The copy adds a terminator of its own, so a buffer as large as the field is one byte too
    // short.
    EXPECT_EQ(VLTwain_GetDSNameWithIndex(dsm_, 0, name, sizeof(TW_STR32)), 1);
}

// The creation checks come before connect(), while the window has no connection yet that could
// refuse them for another reason. Output handles must still be null after the refused calls.
TEST_F(Connection, NullArgumentsAnswerInvalidArgument) {
    addSource("VORLASCAN R700 TWAIN");
    VLTwainDSM none = nullptr;
    EXPECT_EQ(VLTwain_CreateDSM(window_.get(), nullptr), 3);
    EXPECT_EQ(VLTwain_CreateDSM(nullptr, &none), 3);
    EXPECT_EQ(none, nullptr);
    connect();
    unsigned count = 0;
    char name[8];
    VLTwainDS ds = nullptr;
    EXPECT_EQ(VLTwain_DestroyDSM(nullptr), 3);
    EXPECT_EQ(VLTwain_GetDSCount(nullptr, &count), 3);
    EXPECT_EQ(VLTwain_GetDSCount(dsm_, nullptr), 3);
    EXPECT_EQ(VLTwain_GetDSNameWithIndex(dsm_, 0, nullptr, 8), 3);
    // A length of zero counts as an invalid argument, unlike a buffer that is merely too short,
    // which answers 1.
    EXPECT_EQ(VLTwain_GetDSNameWithIndex(dsm_, 0, name, 0), 3);
    EXPECT_EQ(VLTwain_GetDSName(nullptr, name, sizeof(name)), 3);
    EXPECT_EQ(VLTwain_OpenDS(nullptr, 0, &ds), 3);
    EXPECT_EQ(VLTwain_OpenDS(dsm_, 0, nullptr), 3);
    EXPECT_EQ(VLTwain_OpenDefaultDS(dsm_, nullptr), 3);
    EXPECT_EQ(VLTwain_OpenSelectedDS(nullptr, &ds), 3);
    EXPECT_EQ(VLTwain_OpenSelectedDSEx(dsm_, nullptr), 3);
    EXPECT_EQ(VLTwain_CloseDS(nullptr), 3);
    EXPECT_EQ(VLTwain_EnableDS(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 3);
    EXPECT_EQ(VLTwain_EnableDSWithSingleScan(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 3);
    EXPECT_EQ(VLTwain_EnableDSUIOnly(nullptr, nullptr, nullptr, nullptr), 3);
    EXPECT_EQ(VLTwain_DisableDS(nullptr), 3);
    EXPECT_EQ(ds, nullptr);
}

// Hooking the window twice would save the hook as its own former procedure, and the next message
// would recurse without end. The posted message shows that the first hook still works and passes
// it on once.
TEST_F(Connection, ASecondConnectionOnTheSameWindowIsRefused) {
    addSource("VORLASCAN R700 TWAIN");
    connect();
    VLTwainDSM second = nullptr;
    EXPECT_EQ(VLTwain_CreateDSM(window_.get(), &second), 1);
    EXPECT_EQ(second, nullptr);
    window_->post(0x0400);
    window_->pump();
    EXPECT_EQ(FormerProcedureCounter::count(window_.get()), 1) << "the hook must not call itself";
}

TEST_F(Connection, AMissingManagerLibraryAnswersFailure) {
    ::setenv("VL_TWAIN_DSM_LIBRARY", "/no/such/libtwaindsm.so", 1);
    VLTwainDSM dsm = nullptr;
    EXPECT_EQ(VLTwain_CreateDSM(window_.get(), &dsm), 1);
    EXPECT_EQ(dsm, nullptr);
    // A failed load must leave the window as it was, with its own procedure in place.
    EXPECT_EQ(window_->procedure(), &FormerProcedureCounter::procedure);
}

// Here the library does load and the lookup of its entry point fails, a different path from the
// missing file above.
TEST_F(Connection, ALibraryWithoutTheEntryAnswersFailure) {
    // VLBase itself is a library without DSM_Entry.
    ::setenv("VL_TWAIN_DSM_LIBRARY", VL_PROGRAM_DIR "/libVLBase.so", 1);
    VLTwainDSM dsm = nullptr;
    EXPECT_EQ(VLTwain_CreateDSM(window_.get(), &dsm), 1);
    EXPECT_EQ(dsm, nullptr);
}

TEST_F(Connection, DestroyIsRefusedWhileASourceIsOpenAndTheWindowStaysHooked) {
    addSource("VORLASCAN R700 TWAIN");
    connect();
    // Kept for comparison: the refused destroy must leave exactly this procedure installed.
    const VLWindowProc hook = window_->procedure();
    EXPECT_NE(hook, &FormerProcedureCounter::procedure);
    VLTwainDS ds = nullptr;
    ASSERT_EQ(VLTwain_OpenDS(dsm_, 0, &ds), 0);
    EXPECT_EQ(VLTwain_DestroyDSM(dsm_), 1);
    EXPECT_EQ(window_->procedure(), hook);
    EXPECT_EQ(VLTwain_CloseDS(ds), 0);
    EXPECT_EQ(VLTwain_DestroyDSM(dsm_), 0);
    // The handle is gone after a successful destroy, so the fixture's member must not keep it.
    dsm_ = nullptr;
    EXPECT_EQ(window_->procedure(), &FormerProcedureCounter::procedure);
}

TEST_F(Connection, EveryMessageReachesTheFormerProcedureOnce) {
    FakeSource& source = addSource("VORLASCAN R700 TWAIN");
    connect();
    window_->post(0x0400);
    EXPECT_EQ(window_->pump(), 1u);
    EXPECT_EQ(FormerProcedureCounter::count(window_.get()), 1);

    VLTwainDS ds = nullptr;
    ASSERT_EQ(VLTwain_OpenDS(dsm_, 0, &ds), 0);
    opened_.push_back(ds);
    window_->post(0x0401, 5, 6);
    window_->pump();
    EXPECT_EQ(FormerProcedureCounter::count(window_.get()), 2);
    // A message that carries a source's notification goes on as well.
    source.notify(MSG_CLOSEDSREQ);
    // The notification is sent from a thread of the source. Joining it first guarantees that its
    // message is queued; otherwise the pump could find the queue empty.
    source.joinNotifier();
    EXPECT_EQ(window_->pump(), 1u);
    EXPECT_EQ(FormerProcedureCounter::count(window_.get()), 3);
    EXPECT_EQ(window_->dispatch(0x0402), 7) << "the former procedure's result is answered";
    // Three, not four: the 0x0401 message, the one carrying the notification and the dispatched
    // 0x0402. The first message came before any source was open.
    EXPECT_EQ(source.requests(DAT_EVENT, MSG_PROCESSEVENT).size(), 3u);
}

// Both connections list both sources, but a message is offered only to the source opened through
// its own window. One message on the first window and two on the other give the counts 1 and 2.
TEST_F(Connection, TwoWindowsKeepTheirSourcesApart) {
    FakeSource& first = addSource("VORLASCAN R700 TWAIN");
    FakeSource& second = addSource("VORLASCAN R600 TWAIN");
    connect();
    VLQueueWindow otherWindow(&FormerProcedureCounter::procedure);
    VLTwainDSM other = nullptr;
    ASSERT_EQ(VLTwain_CreateDSM(&otherWindow, &other), 0);
    VLTwainDS ds1 = nullptr, ds2 = nullptr;
    ASSERT_EQ(VLTwain_OpenDS(dsm_, 0, &ds1), 0);
    ASSERT_EQ(VLTwain_OpenDS(other, 1, &ds2), 0);
    window_->post(0x0400);
    window_->pump();
    EXPECT_EQ(first.requests(DAT_EVENT, MSG_PROCESSEVENT).size(), 1u);
    EXPECT_EQ(second.requests(DAT_EVENT, MSG_PROCESSEVENT).size(), 0u);
    otherWindow.post(0x0400);
    otherWindow.post(0x0400);
    otherWindow.pump();
    EXPECT_EQ(first.requests(DAT_EVENT, MSG_PROCESSEVENT).size(), 1u);
    EXPECT_EQ(second.requests(DAT_EVENT, MSG_PROCESSEVENT).size(), 2u);
    EXPECT_EQ(FormerProcedureCounter::count(&otherWindow), 2);
    // Closed by hand because otherWindow is a local: its connection must be destroyed before the
    // window goes out of scope, and that is refused while a source is open.
    EXPECT_EQ(VLTwain_CloseDS(ds1), 0);
    EXPECT_EQ(VLTwain_CloseDS(ds2), 0);
    EXPECT_EQ(VLTwain_DestroyDSM(other), 0);
}

TEST_F(Connection, TheOpenedSourceIsRememberedAndOpenedByDefault) {
    addSource("VORLASCAN R700 TWAIN");
    addSource("VORLASCAN R600 TWAIN");
    connect();
    VLTwainDS ds = nullptr;
    ASSERT_EQ(VLTwain_OpenDS(dsm_, 1, &ds), 0);
    ASSERT_EQ(VLTwain_CloseDS(ds), 0);
    // Read while the connection is still up, so the name must be on disk by the time the source is
    // closed, not only after the disconnect.
    std::ifstream file(configFile());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("[twain]"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("source=VORLASCAN R600 TWAIN"), std::string::npos) << text.str();

    ASSERT_EQ(VLTwain_OpenDefaultDS(dsm_, &ds), 0);
    opened_.push_back(ds);
    char name[64];
    ASSERT_EQ(VLTwain_GetDSName(ds, name, sizeof(name)), 0);
    EXPECT_STREQ(name, "VORLASCAN R600 TWAIN");
}

struct DefaultCase {
    const char* remembered; // null: nothing remembered
    // Also the name that must be stored afterwards.
    const char* opened;
};

// The null check is needed because streaming a null character pointer is undefined.
void PrintTo(const DefaultCase& c, std::ostream* os) {
    *os << "remembered \"" << (c.remembered ? c.remembered : "(none)") << "\"";
}

class DefaultSource : public ClientTest, public testing::WithParamInterface<DefaultCase> {};

// The fallback also rewrites the memory: whatever was remembered before, the file names the source
// actually opened.
TEST_P(DefaultSource, IsTheRememberedOneElseTheFirst) {
    addSource("VORLASCAN R700 TWAIN");
    addSource("VORLASCAN R600 TWAIN");
    if (GetParam().remembered) rememberSource(GetParam().remembered);
    connect();
    VLTwainDS ds = nullptr;
    ASSERT_EQ(VLTwain_OpenDefaultDS(dsm_, &ds), 0);
    opened_.push_back(ds);
    char name[64];
    ASSERT_EQ(VLTwain_GetDSName(ds, name, sizeof(name)), 0);
    EXPECT_STREQ(name, GetParam().opened);
    char stored[64] = {};
    VLBase_GetProfileString(configFile().c_str(), "twain", "source", "", stored, sizeof(stored));
    EXPECT_STREQ(stored, GetParam().opened);
}

// The second case shows that a remembered name must match in full: VORLASCAN R600 is only the
// beginning of a listed name, so the first source opens.
INSTANTIATE_TEST_SUITE_P(Remembered, DefaultSource,
                         testing::Values(DefaultCase{"VORLASCAN R600 TWAIN", "VORLASCAN R600 TWAIN"},
                                         DefaultCase{"VORLASCAN R600", "VORLASCAN R700 TWAIN"},
                                         DefaultCase{"", "VORLASCAN R700 TWAIN"},
                                         DefaultCase{nullptr, "VORLASCAN R700 TWAIN"}));

// A refused open must leave no trace on either path: no handle, no changed memory and no source
// counted as open, which would block the destroy.
TEST_F(Connection, ARefusedOpenKeepsNothing) {
    FakeSourceSetup setup;
    setup.refuseOpen = TWCC_CHECKDEVICEONLINE;
    addSource(setup);
    rememberSource("VORLASCAN EARLIER");
    connect();
    VLTwainDS ds = nullptr;
    EXPECT_EQ(VLTwain_OpenDS(dsm_, 0, &ds), VLTWAIN_ERR_FAIL);
    EXPECT_EQ(VLTwain_OpenDefaultDS(dsm_, &ds), VLTWAIN_ERR_FAIL);
    EXPECT_EQ(ds, nullptr);
    char stored[64] = {};
    VLBase_GetProfileString(configFile().c_str(), "twain", "source", "", stored, sizeof(stored));
    EXPECT_STREQ(stored, "VORLASCAN EARLIER") << "the remembered source stays";
    EXPECT_EQ(VLTwain_DestroyDSM(dsm_), 0) << "no source counts as open";
    dsm_ = nullptr;
}

// The source filter does not apply here: a name that the count and index functions would leave out
// is opened when the manager selects it.
TEST_F(Connection, TheManagersSelectionOpensTheSourceItChose) {
    addSource("Other Camera");
    addSource("VORLASCAN R700 TWAIN");
    connect();
    VLTwainDS ds = nullptr;
    // This manager shows no dialog: its selection is its default source, the first it lists.
    ASSERT_EQ(VLTwain_OpenSelectedDS(dsm_, &ds), 0);
    opened_.push_back(ds);
    char name[64];
    ASSERT_EQ(VLTwain_GetDSName(ds, name, sizeof(name)), 0);
    EXPECT_STREQ(name, "Other Camera");
}

TEST_F(Connection, TheManagersSelectionWithoutAnySourceOpensNothing) {
    connect();
    VLTwainDS ds = nullptr;
    // With nothing to choose, the answer is the same code as for a cancelled selection.
    EXPECT_EQ(VLTwain_OpenSelectedDS(dsm_, &ds), VLTWAIN_ERR_CANCELUI);
    EXPECT_EQ(ds, nullptr);
}

TEST_F(Connection, TheSourceListDialogCannotRunWithoutAnApplication) {
    addSource("VORLASCAN R700 TWAIN");
    connect();
    VLTwainDS ds = nullptr;
    // Fails with a code of its own although there is a source to list, and leaves the handle null.
    EXPECT_EQ(VLTwain_OpenSelectedDSEx(dsm_, &ds), 7);
    EXPECT_EQ(ds, nullptr);
}

} // namespace
