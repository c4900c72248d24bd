// The capability table of the built source on each scanner profile: which ids, with which flags,
// as MSG_QUERYSUPPORT and CAP_SUPPORTEDCAPS report them, refilled at every MSG_OPENDS.
#include "caps_entry.h"

#include <algorithm>
#include <map>
#include <set>

namespace capsentry {
namespace {

// Flags of the ids that are not driver options 0x8801-0x8848 (those and their aliases have 31).
const std::map<std::uint16_t, std::int32_t> kFlags = {
    {0x115E, 13},   {0x1005, 13},   {0x0001, 31},   {0x100E, 13},   {0x100B, 31},   {0x100F, 13},
    {0x0100, 31},   {0x102C, 31},   {0x0102, 31},   {0x112B, 31},   {0x111C, 31},   {0x1120, 31},
    {0x1118, 31},   {0x1119, 31},   {0x1116, 13},   {0x1117, 13},   {0x1122, 31},   {0x1111, 13},
    {0x1112, 13},   {0x111F, 31},   {0x0103, 31},   {0x0101, 31},   {0x1159, 31},   {0x115A, 31},
    {0x1153, 31},   {0x1110, 31},   {0x1121, 31},   {0x1014, 13},   {0x100D, 13},   {0x1002, 31},
    {0x1012, 13},   {0x1013, 31},   {0x1007, 31},   {0x110C, 31},   {0x1151, 31},   {0x1152, 31},
    {0x1024, 13},   {0x1010, 31},   {0x1156, 31},   {0x1150, 31},   {0x1134, 31},   {0x8091, 31},
    {0x1106, 31},   {0x1101, 31},   {0x1103, 31},   {0x8092, 31},   {0x1108, 31},   {0x1015, 13},
    {0x103F, 31},   {0x1157, 13},   {0x1003, 13},   {0x8037, 31},   {0x8107, 31},   {0x8106, 31},
    {0x8113, 31},   {0x8111, 31},   {0x8114, 31},   {0x8105, 13},   {0x8104, 31},   {0x8097, 31},
    {0x8022, 31},   {0x8007, 31},   {0x8025, 13},   {0x8200, 13},   {0x8849, 0x08}, {0x884A, 0x08},
    {0x884B, 0x08}, {0x884C, 0x08}, {0x884D, 0x08}, {0x884E, 0x08}, {0x884F, 0x08}, {0x8850, 0x08},
    {0x885D, 0x08}, {0x8854, 0x08}, {0x8855, 0x08}, {0x8852, 0x08}, {0x8853, 0x08}, {0x8851, 0x02},
    {0x9900, 0x02}, {0x9901, 0x02}, {0x9902, 0x18}, {0x9903, 0x18}, {0x9904, 0x18}, {0x8856, 13},
    {0x8857, 13},   {0x8858, 13}};

// Ids that every profile has: 49 rows, 19 fixed custom ids and three aliases.
std::set<std::uint16_t> alwaysRegistered() {
    // Ids that come and go with the profile. kFlags has 86 entries, and taking these 15 out leaves
    // 71, the whole count of the no-features profile below. Moving an id in or out of this set
    // changes what every profile must list.
    const std::set<std::uint16_t> conditional = {0x100E, 0x100B, 0x102C, 0x1010, 0x8037,
                                                 0x8107, 0x8106, 0x8113, 0x8111, 0x8114,
                                                 0x8105, 0x8104, 0x8097, 0x8022, 0x8007};
    std::set<std::uint16_t> ids;
    for (const auto& [id, flags] : kFlags)
        if (!conditional.count(id)) ids.insert(id);
    return ids;
}

struct ProfileCase {
    const char* profile;
    // Size of the whole list, so an id that is registered but named in neither vector still fails
    // the test: minimal has 73, the 71 constant ids plus 0x100E and 0x100B.
    std::size_t count;
    std::vector<std::uint16_t> present; // besides the always registered ids
    // Ids that must be missing from the list and must also be refused when asked for directly.
    std::vector<std::uint16_t> absent;
};
// googletest finds this overload by the argument's type and prints the profile name in failure
// messages instead of the struct's bytes.
void PrintTo(const ProfileCase& c, std::ostream* os) {
    *os << c.profile;
}

class ProfileRegistration : public ProfileTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileRegistration, ListsExactlyTheRegisteredIdsWithTheirFlags) {
    openProfile(GetParam().profile);
    const std::vector<std::uint16_t> ids = supportedCaps();
    EXPECT_EQ(ids.size(), GetParam().count);
    // Order is checked on the vector, because the set made from it next sorts the ids and drops
    // duplicates.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    const std::set<std::uint16_t> listed(ids.begin(), ids.end());
    EXPECT_EQ(listed.size(), ids.size()) << "no id twice";
    for (std::uint16_t id : alwaysRegistered())
        EXPECT_TRUE(listed.count(id)) << std::hex << id;
    for (std::uint16_t id : GetParam().present)
        EXPECT_TRUE(listed.count(id)) << std::hex << id;
    for (std::uint16_t id : GetParam().absent) {
        EXPECT_FALSE(listed.count(id)) << std::hex << id;
        // Leaving an id out of CAP_SUPPORTEDCAPS is not enough: a direct MSG_GET has to answer
        // TWCC_CAPUNSUPPORTED too, so that list and lookup agree.
        const CapAnswer answer = ask(id, MSG_GET);
        EXPECT_EQ(answer.condition, TWCC_CAPUNSUPPORTED) << std::hex << id;
    }
    for (std::uint16_t id : ids) {
        const auto known = kFlags.find(id);
        // An id missing from kFlags is taken for a driver option or one of its aliases, such as
        // 0x8801 or 0x8112, and must have 31. A new fixed id with other flags needs its own kFlags
        // entry.
        const std::int32_t expected = known != kFlags.end() ? known->second : 31;
        EXPECT_EQ(querySupport(id), expected) << std::hex << id;
    }
    // No profile registers these ids, so a support query answers 0, that is, no operation at all.
    for (std::uint16_t id : {0x8859, 0x885A, 0x885B, 0x885C, 0x9905})
        EXPECT_EQ(querySupport(id), 0) << std::hex << id;
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ProfileRegistration,
    ::testing::Values(ProfileCase{"full",
                                  179,
                                  {0x100E, 0x100B, 0x102C, 0x1010, 0x8037, 0x8007, 0x8105, 0x8801, 0x8848,
                                   0x8094, 0x8112, 0x8103},
                                  {0x8859}},
                      ProfileCase{"minimal", 73, {0x100E, 0x100B}, {0x102C, 0x1010, 0x8037, 0x8801, 0x8112}},
                      ProfileCase{
                          "no-indicators", 74, {0x8801, 0x8802, 0x8112}, {0x100E, 0x100B, 0x8803, 0x8094}},
                      ProfileCase{"no-features", 71, {}, {0x100E, 0x100B, 0x102C, 0x1010, 0x8007, 0x8801}}),
    [](const auto& info) {
        // Test names may not contain a hyphen, so it is removed: no-indicators becomes
        // noindicators.
        std::string name = info.param.profile;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

// Goes from the largest table to the smallest within one test. Had entries of the first open
// survived, the second list would exceed 71 and 0x8801 would still answer.
TEST_F(ProfileTest, ASecondOpenRegistersAnewFromEmpty) {
    openProfile("full");
    ASSERT_EQ(supportedCaps().size(), 179u);
    ASSERT_EQ(app.closeSource(), TWRC_SUCCESS);
    openProfile("no-features");
    EXPECT_EQ(supportedCaps().size(), 71u);
    EXPECT_EQ(ask(0x8801, MSG_GET).condition, TWCC_CAPUNSUPPORTED);
}

TEST_F(ProfileTest, AnAliasAnswersWithItsTargetsId) {
    openProfile("full");
    const CapAnswer serial = ask(0x8856, MSG_GET);
    ASSERT_TRUE(serial.success());
    EXPECT_EQ(serial.decoded.cap, CAP_SERIALNUMBER);
    EXPECT_EQ(serial.decoded.text(), "R7A0000001");
    // 0x8094 leads to the driver option 0x881A, and the answer carries that id, not the one the
    // application asked for.
    EXPECT_EQ(ask(0x8094, MSG_GET).decoded.cap, 0x881A);
}

} // namespace
} // namespace capsentry
