/*
 * Runs the standard registration against a scripted scanner and checks the outcome: which ids are
 * in the table, with which flags and in which order, and which id each handler names in the log. A
 * test sets up `scanner` first, because the options, features and the indicator flag present at
 * registerAll decide what is registered. It then reads `host->registry` directly or sends a
 * message through `ask`. The literal id tables are the expected values, so a capability added to
 * or dropped from the registration has to be changed here too.
 */
#include "caps_fixture.h"
#include "full_scanner.h"

#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace {

using namespace caps_test;

// The 49 rows registered whatever the driver says, and the fixed custom ids and aliases.
const std::set<std::uint16_t> kAlwaysRegistered = {
    0x115E, 0x1005, 0x0001, 0x100F, 0x0100, 0x0102, 0x112B, 0x111C, 0x1120, 0x1118, 0x1119, 0x1116, 0x1117,
    0x1122, 0x1111, 0x1112, 0x111F, 0x0103, 0x0101, 0x1159, 0x115A, 0x1153, 0x1110, 0x1121, 0x1014, 0x100D,
    0x1002, 0x1012, 0x1013, 0x1007, 0x110C, 0x1151, 0x1152, 0x1024, 0x1156, 0x1150, 0x1134, 0x8091, 0x1106,
    0x1101, 0x1103, 0x8092, 0x1108, 0x1015, 0x103F, 0x1157, 0x1003, 0x8025, 0x8200,
    // fixed custom capabilities
    0x8849, 0x884A, 0x884B, 0x884C, 0x884D, 0x884E, 0x884F, 0x8850, 0x885D, 0x8854, 0x8855, 0x8852, 0x8853,
    0x8851, 0x9900, 0x9901, 0x9902, 0x9903, 0x9904,
    // aliases of always registered targets
    0x8856, 0x8857, 0x8858};

std::set<std::uint16_t> idsOf(const TestRegistry& registry) {
    std::set<std::uint16_t> ids;
    for (const auto& entry : registry.entries)
        ids.insert(entry.first);
    return ids;
}

class Registration : public CapsFixture {};

TEST_F(Registration, ADriverWithoutOptionalFeaturesGetsThe71AlwaysRegisteredIds) {
    scanner.indicators = false;
    registerAll();
    // A set swallows duplicates, so this catches an id typed twice in the literal: 49 rows, 19
    // fixed custom ids and 3 aliases make 71.
    EXPECT_EQ(kAlwaysRegistered.size(), 71u);
    EXPECT_EQ(idsOf(host->registry), kAlwaysRegistered);
    // TestHost starts this flag at true, so false shows that the scanner's answer was taken over
    // during registration.
    EXPECT_FALSE(host->indicators);
    // The map of entries would hide a second registration of an id; `order` grows with each add
    // and alias, so equal sizes rule that out.
    EXPECT_EQ(host->registry.order.size(), 71u) << "every id registered once";
}

TEST_F(Registration, AFullDriverGets179Ids) {
    scriptFullScanner(scanner);
    // Gives each of the 72 ids from 0x8801 to 0x8848 an option. The count check spares those
    // already scripted, whose type and values would otherwise be replaced by a plain Int32 zero.
    for (std::int32_t id = 0x8801; id <= 0x8848; ++id)
        if (!scanner.options.count(id)) scanner.intValue(id, 0, 0);
    registerAll();
    EXPECT_EQ(host->registry.entries.size(), 179u);
    for (std::uint16_t id : {0x100E, 0x100B, 0x102C, 0x1010, 0x8037, 0x8007, 0x8094, 0x8112, 0x8848})
        EXPECT_TRUE(host->registry.contains(id)) << std::hex << id;
}

struct FlagCase {
    std::uint16_t id;
    std::int32_t flags;
};
void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << "0x" << std::hex << c.id;
}

class RegistrationFlags : public CapsFixture, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(RegistrationFlags, AreThoseOfTheRow) {
    scriptFullScanner(scanner);
    registerAll();
    // `at` throws for an id that is not registered, so a missing row fails the test instead of
    // comparing with default flags.
    EXPECT_EQ(host->registry.entries.at(GetParam().id).flags, GetParam().flags);
}

// 0x8856 is an alias: TestRegistry copies the whole entry of the target, here 0x1024, so the 13
// expected for it is the target's value.
INSTANTIATE_TEST_SUITE_P(Registration, RegistrationFlags,
                         ::testing::Values(FlagCase{0x0001, 31}, FlagCase{0x1005, 13}, FlagCase{0x100E, 13},
                                           FlagCase{0x8105, 13}, FlagCase{0x8801, 31}, FlagCase{0x8094, 31},
                                           FlagCase{0x884A, 0x08}, FlagCase{0x8851, 0x02},
                                           FlagCase{0x9900, 0x02}, FlagCase{0x9902, 0x18},
                                           FlagCase{0x8856, 13}, FlagCase{0x8025, 13}));

TEST_F(Registration, OptionAliasesFollowTheirTargets) {
    // The one scripted option is the target of alias 0x8094. Alias 0x8005 points to 0x8831, which
    // has no option here, so it must stay out.
    scanner.intList(0x881A, {0, 1}, 0, 0);
    registerAll();
    EXPECT_TRUE(host->registry.contains(0x8094));
    EXPECT_FALSE(host->registry.contains(0x8005));
    Decoded d = ask(0x8094, Twpp::Msg::Get);
    EXPECT_EQ(d.cap, 0x881A) << "an alias answers with its target's id";
}

TEST_F(Registration, AliasesComeLastInTheirOrder) {
    registerAll();
    const std::vector<std::uint16_t>& order = host->registry.order;
    // Stops the test here on a shorter list, since `order.end() - 3` would otherwise point before
    // the beginning.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<std::uint16_t>(order.end() - 3, order.end()),
              (std::vector<std::uint16_t>{0x8856, 0x8857, 0x8858}));
    EXPECT_EQ(order.front(), 0x115E);
}

TEST_F(Registration, RegisteringAgainStartsFromEmpty) {
    scriptFullScanner(scanner);
    registerAll();
    scanner.features.clear();
    scanner.options.clear();
    // Registers a second time with a scanner that has lost its options and features. Both ids
    // checked below came from the full scanner, so they would survive if the table were only added
    // to and not cleared.
    caps::registerStandardCaps(host, host->registry);
    EXPECT_FALSE(host->registry.contains(0x8037));
    EXPECT_FALSE(host->registry.contains(0x8801));
}

TEST_F(Registration, SupportedCapsListsTheTableInAscendingOrder) {
    registerAll();
    Decoded d = ask(0x1005, Twpp::Msg::Get);
    EXPECT_EQ(d.conType, Twpp::ConType::Array);
    std::set<std::uint16_t> ids = kAlwaysRegistered;
    // Unlike in the test of the 71 ids, `scanner.indicators` keeps its default of true, which
    // brings these two ids and makes 73.
    ids.insert(0x100E);
    ids.insert(0x100B);
    // Iterating a std::set yields ascending ids, so comparing with the vector checks the order as
    // well as the content.
    EXPECT_EQ(d.items, std::vector<std::uint32_t>(ids.begin(), ids.end()));
}

// Every handler's operation line names the id it is registered under, except those of these two tables.
// Handlers that write no line: the constant answers, the supported extended image information and
// the fixed custom capabilities.
const std::set<std::uint16_t> kWriteNoLine = {0x100E, 0x0102, 0x111C, 0x1120, 0x1116, 0x1117, 0x111F, 0x1014,
                                              0x100D, 0x1012, 0x115E, 0x8849, 0x884A, 0x884B, 0x884C, 0x884D,
                                              0x884E, 0x884F, 0x8850, 0x885D, 0x8854, 0x8855, 0x8852, 0x8853,
                                              0x8851, 0x9900, 0x9901, 0x9902, 0x9903, 0x9904};
// Handlers whose line names another id: ICAP_YRESOLUTION answers through ICAP_XRESOLUTION, and
// aliases as their target.
const std::map<std::uint16_t, std::uint16_t> kLineOfAnotherId = {
    {0x1119, 0x1118}, {0x8094, 0x881A}, {0x8005, 0x8831}, {0x8004, 0x882B}, {0x8098, 0x8825},
    {0x8099, 0x8824}, {0x8100, 0x8823}, {0x8018, 0x8829}, {0x8101, 0x880D}, {0x8102, 0x880E},
    {0x8026, 0x8805}, {0x8095, 0x8806}, {0x8006, 0x8834}, {0x8021, 0x8835}, {0x8090, 0x882D},
    {0x8096, 0x8832}, {0x8016, 0x8822}, {0x8108, 0x881B}, {0x8109, 0x8807}, {0x8110, 0x8808},
    {0x8103, 0x8815}, {0x8112, 0x8801}, {0x8856, 0x1024}, {0x8857, 0x8025}, {0x8858, 0x8200}};

// The id named by the operation line of the handler registered under `id`; none without a line.
std::optional<std::uint16_t> idInLineOf(std::uint16_t id) {
    // The silent handlers are looked up first; an id in neither table is expected to name itself.
    // For example 0x0102 gives none, 0x1119 gives 0x1118 and 0x1118 gives 0x1118.
    if (kWriteNoLine.count(id)) return std::nullopt;
    const auto other = kLineOfAnotherId.find(id);
    return other == kLineOfAnotherId.end() ? id : other->second;
}

std::wstring operationLine(const wchar_t* operation, std::uint16_t id) {
    // The longest text used here, such as "Reset 881a" with its line end, takes 12 characters and
    // the terminator, well within 32. `%04x` pads with zeros and writes lower case, so id 0x0001
    // appears as 0001.
    wchar_t text[32];
    std::swprintf(text, 32, L"%ls %04x\r\n", operation, static_cast<unsigned>(id));
    return text;
}

TEST_F(Registration, EachHandlersOperationLineNamesItsIdAtTheLevelOfTheOperation) {
    scriptFullScanner(scanner);
    for (std::int32_t id = 0x8801; id <= 0x8848; ++id)
        if (!scanner.options.count(id)) scanner.intValue(id, 0, 0);
    registerAll();
    // A copy, so the loop below does not depend on the registry's own vector while handlers run.
    const std::vector<std::uint16_t> order = host->registry.order;
    // The main loop visits registered ids only, so an outdated id in either table would go
    // unnoticed without these two checks.
    for (std::uint16_t id : kWriteNoLine)
        EXPECT_TRUE(host->registry.contains(id)) << std::hex << id;
    for (const auto& entry : kLineOfAnotherId)
        EXPECT_TRUE(host->registry.contains(entry.first)) << std::hex << entry.first;
    for (std::uint16_t id : order) {
        const std::optional<std::uint16_t> logged = idInLineOf(id);
        for (const auto& [message, name, level] :
             {std::make_tuple(Twpp::Msg::Get, L"Get", 0), std::make_tuple(Twpp::Msg::Reset, L"Reset", 1)}) {
            // Cleared before each message, so that `front()` is the first line of this very call
            // and not one left by Get when Reset is checked.
            host->logLines.clear();
            ask(id, message);
            if (!logged) {
                EXPECT_TRUE(host->logLines.empty()) << std::hex << id;
                continue;
            }
            // ASSERT rather than EXPECT, because `front()` on an empty vector is undefined. Only
            // the first line is compared; a handler may log more after it.
            ASSERT_FALSE(host->logLines.empty()) << std::hex << id;
            EXPECT_EQ(host->logLines.front(), std::make_pair(operationLine(name, *logged), level))
                << std::hex << id;
        }
    }
}

} // namespace
