// Every registered capability asked every message through the manager: nothing escapes, answers
// carry the expected id, lists and ranges agree with the current and default values, an Array
// sent to Set is refused without a driver write, and no DSM block is left over.
#include "caps_entry.h"

#include <algorithm>
#include <map>
#include <set>

namespace capsentry {
namespace {

// Walks the ids a profile lists in CAP_SUPPORTEDCAPS through three sweeps: the reading messages,
// Set with an Array, and Reset. Three tables hold the exceptions to the general rules: ids that
// answer under another id, Sets that succeed whatever they are sent, and refusals that may carry
// other conditions. An id without a row is held to the general rule, so a capability that behaves
// otherwise needs its row here. Calls go through ask and send, which decode and free the source's
// container before the checks run.
const std::map<std::uint16_t, std::uint16_t> kAnswerLabels = {
    {0x8094, 0x881A}, {0x8005, 0x8831}, {0x8004, 0x882B}, {0x8098, 0x8825}, {0x8099, 0x8824},
    {0x8100, 0x8823}, {0x8018, 0x8829}, {0x8101, 0x880D}, {0x8102, 0x880E}, {0x8026, 0x8805},
    {0x8095, 0x8806}, {0x8006, 0x8834}, {0x8021, 0x8835}, {0x8090, 0x882D}, {0x8096, 0x8832},
    {0x8016, 0x8822}, {0x8108, 0x881B}, {0x8109, 0x8807}, {0x8110, 0x8808}, {0x8103, 0x8815},
    {0x8112, 0x8801}, {0x8856, 0x1024}, {0x8857, 0x8025}, {0x8858, 0x8200}, {0x8106, 0x1157},
    {0x9901, 0x9900}};

// An id without a row is expected back unchanged: 0x8005 gives 0x8831, while 0x1118 gives 0x1118.
std::uint16_t labelOf(std::uint16_t id) {
    const auto it = kAnswerLabels.find(id);
    return it == kAnswerLabels.end() ? id : it->second;
}

// Set whose value is no write: answered without reading the container.
const std::set<std::uint16_t> kSetAnswersWithoutReading = {0x115E, 0x8105, 0x8025, 0x8200,
                                                           0x8857, 0x8858, 0x8851};

// Capabilities whose refusals carry the condition of the driver's status.
const std::set<std::uint16_t> kDriverConditions = {0x102C, 0x8851, 0x9900, 0x9901, 0x9902, 0x9903, 0x9904};

// Leaves out TWCC_SEQERROR, which the Reset sweep admits for itself; adding it here would loosen
// the Get and Set sweeps too.
bool acceptableFailure(TW_UINT16 condition) {
    return condition == TWCC_CAPUNSUPPORTED || condition == TWCC_CAPBADOPERATION ||
           condition == TWCC_BADVALUE;
}

class MessageMatrix : public ProfileTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MessageMatrix, EveryRegisteredIdAnswersEveryMessage) {
    openProfile(GetParam());
    const std::vector<std::uint16_t> ids = supportedCaps();
    // With an empty list the loop below would pass without asking anything.
    ASSERT_FALSE(ids.empty());
    for (std::uint16_t id : ids) {
        SCOPED_TRACE(::testing::Message() << "capability 0x" << std::hex << id);
        const CapAnswer get = ask(id, MSG_GET);
        const CapAnswer current = ask(id, MSG_GETCURRENT);
        const CapAnswer defaults = ask(id, MSG_GETDEFAULT);
        for (const CapAnswer* answer : {&get, &current, &defaults}) {
            // Another return code ends the test for this profile, since the checks below tell only
            // success from failure.
            ASSERT_TRUE(answer->rc == TWRC_SUCCESS || answer->rc == TWRC_FAILURE);
            if (!answer->success()) {
                EXPECT_TRUE(acceptableFailure(answer->condition)) << answer->condition;
                continue;
            }
            // An answer without a container is decoded from no bytes and has no id to compare.
            if (!answer->decoded.bytes.empty()) {
                EXPECT_EQ(answer->decoded.cap, labelOf(id));
            }
        }
        // one() can stand for the current or default value only when each came as a OneValue, so
        // other container kinds skip both comparisons below.
        const bool oneValues = current.success() && current.decoded.conType == Twpp::ConType::OneValue &&
                               defaults.success() && defaults.decoded.conType == Twpp::ConType::OneValue;
        // The index is compared with the list size before it is used, so the lookup stays inside
        // the items.
        if (get.success() && oneValues && get.decoded.conType == Twpp::ConType::Enumeration &&
            get.decoded.currentIndex < get.decoded.items.size() && !current.decoded.items.empty()) {
            EXPECT_EQ(get.decoded.items[get.decoded.currentIndex], current.decoded.one());
        }
        if (get.success() && oneValues && get.decoded.conType == Twpp::ConType::Range) {
            EXPECT_EQ(get.decoded.currentValue, current.decoded.one());
            EXPECT_EQ(get.decoded.defaultValue, defaults.decoded.one());
        }
    }
}

TEST_P(MessageMatrix, AnArraySentToSetIsRefusedAndWritesNothing) {
    openProfile(GetParam());
    const std::vector<std::uint16_t> ids = supportedCaps();
    // Cleared after the source is open and the ids are read, so the counts below cover the Sets
    // alone.
    dstest::clearJournal();
    for (std::uint16_t id : ids) {
        SCOPED_TRACE(::testing::Message() << "capability 0x" << std::hex << id);
        // One 16-bit item of value 1, low byte first.
        const AppContainer array = AppContainer::array(TWTY_UINT16, {1, 0}, 1);
        const CapAnswer answer = send(id, MSG_SET, array);
        // Checked ahead of the skip, so it also binds the ids that accept the Set.
        EXPECT_FALSE(answer.replacedSentContainer);
        if (kSetAnswersWithoutReading.count(id)) continue;
        EXPECT_EQ(answer.rc, TWRC_FAILURE);
        EXPECT_TRUE(acceptableFailure(answer.condition)) << answer.condition;
    }
    const std::string journal = dstest::journal();
    // The count runs over the whole sweep: 0x8851 accepts the Array unread and writes 0.
    EXPECT_EQ(dstest::journalCount("setOptionValue("), 1) << journal; // the trigger alone
    EXPECT_TRUE(dstest::journalHas("setOptionValue(option=0x8851, value=0)"));
    EXPECT_FALSE(dstest::journalHas("writeOptionString("));
}

TEST_P(MessageMatrix, ResetAnswersEveryNegotiableIdWithoutEscaping) {
    openProfile(GetParam());
    for (std::uint16_t id : supportedCaps()) {
        SCOPED_TRACE(::testing::Message() << "capability 0x" << std::hex << id);
        const CapAnswer answer = ask(id, MSG_RESET);
        ASSERT_TRUE(answer.rc == TWRC_SUCCESS || answer.rc == TWRC_FAILURE);
        if (!answer.success()) {
            // Ids in kDriverConditions pass with whatever condition they give.
            EXPECT_TRUE(acceptableFailure(answer.condition) || answer.condition == TWCC_SEQERROR ||
                        kDriverConditions.count(id))
                << answer.condition;
            continue;
        }
        if (!answer.decoded.bytes.empty()) {
            EXPECT_EQ(answer.decoded.cap, labelOf(id));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, MessageMatrix,
                         ::testing::Values("full", "minimal", "no-indicators", "no-features"),
                         [](const auto& info) {
                             // Test names may not contain a dash, so "no-features" becomes
                             // "nofeatures".
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

} // namespace
} // namespace capsentry
