/*
 * Checks how scanner options surface as TWAIN capabilities, from the choice of an option kind to
 * the answers and driver writes. A bridge test describes options on the fixture's scanner, marking
 * values with role bits, then calls registerAll, and only then sends messages through ask,
 * current, set or call. Answers come back decoded for comparison, while what went to the driver is
 * read from the scanner's recorded writes. Scanner and host are the state these steps share, so
 * one id ties description, request and write check together.
 */
#include "caps/option_bridge.h"
#include "caps_fixture.h"

namespace {

using namespace caps_test;
using caps::OptionCapabilityKind;
using Twpp::ConType;
using Twpp::Msg;

// Constraint 1 selects a list kind and 2 a range kind; the other values used below, 0 and 7, both
// lead to a single-value kind.
struct KindCase {
    std::int32_t valueType;
    std::int32_t constraint;
    // Holds nullopt when the pair has no matching kind.
    std::optional<OptionCapabilityKind> kind;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to show the pair in a
// failure, instead of raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << "type " << c.valueType << ", constraint " << c.constraint;
}

class OptionKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(OptionKinds, AreChosenByConstraintThenValueType) {
    EXPECT_EQ(caps::optionKindOf(GetParam().valueType, GetParam().constraint), GetParam().kind);
}

// Bool takes precedence over a list but not over a range: {1, 1} and {1, 0} both give BoolOption,
// {1, 2} gives no kind. Strings have no range kind either, and type 9, outside the types 1 to 4,
// falls back to a string value.
INSTANTIATE_TEST_SUITE_P(
    Bridge, OptionKinds,
    ::testing::Values(KindCase{2, 1, OptionCapabilityKind::IntListOption},
                      KindCase{3, 1, OptionCapabilityKind::Fix32ListOption},
                      KindCase{4, 1, OptionCapabilityKind::StringListOption},
                      KindCase{1, 1, OptionCapabilityKind::BoolOption}, // bools are never read as strings
                      KindCase{2, 2, OptionCapabilityKind::IntRangeOption},
                      KindCase{3, 2, OptionCapabilityKind::Fix32RangeOption}, KindCase{4, 2, std::nullopt},
                      KindCase{1, 2, std::nullopt}, KindCase{1, 0, OptionCapabilityKind::BoolOption},
                      KindCase{2, 0, OptionCapabilityKind::IntValueOption},
                      KindCase{3, 7, OptionCapabilityKind::Fix32ValueOption},
                      KindCase{9, 0, OptionCapabilityKind::StringValueOption}));

class Bridge : public CapsFixture {};

TEST_F(Bridge, RegistersEveryDescribedOptionWithFullFlagsAndSkipsStringRanges) {
    scanner.intList(0x8801, {1, 2}, 1, 2);
    // A string with a range has no option kind, so this id stays out of the registry although the
    // scanner describes it.
    scanner.options[0x8802] = {vlsane::ValueString, vlsane::ConstraintRange, {}};
    scanner.boolValue(0x8848, true, false);
    registerAll();
    EXPECT_EQ(host->registry.entries.at(0x8801).flags, 0x1F);
    EXPECT_EQ(host->registry.entries.at(0x8848).flags, 0x1F);
    EXPECT_FALSE(host->registry.contains(0x8802));
    EXPECT_FALSE(host->registry.contains(0x8803));
}

TEST_F(Bridge, IntListAnswersItemsWithPositionsOfCurrentAndDefault) {
    // The second field holds the roles: 0x02 marks the current value, 0x01 the default. Get
    // therefore answers index 1 for 200 and index 2 for 300, while the single-value requests
    // answer 200 and 300 themselves.
    scanner.options[0x8810] = {vlsane::ValueInt32,
                               vlsane::ConstraintList,
                               {{Value(100), 0, 1}, {Value(200), 0x02, 1}, {Value(300), 0x01, 1}}};
    registerAll();
    Decoded get = ask(0x8810, Msg::Get);
    EXPECT_EQ(get.conType, ConType::Enumeration);
    EXPECT_EQ(get.cap, 0x8810);
    EXPECT_EQ(get.items, (std::vector<std::uint32_t>{100, 200, 300}));
    EXPECT_EQ(get.currentIndex, 1u);
    EXPECT_EQ(get.defaultIndex, 2u);
    EXPECT_EQ(current(0x8810), 200u);
    EXPECT_EQ(ask(0x8810, Msg::GetDefault).one(), 300u);
}

TEST_F(Bridge, ListIndexIsNumItemsWhenNoItemMatchesAndFirstMatchCounts) {
    // No value carries 0x01, so the default stays 0, which is not among the items; its index
    // becomes the item count, 4, one past the last valid position. The current value 5 sits at
    // positions 0 and 2, and the first is answered.
    scanner.options[0x8810] = {vlsane::ValueInt32,
                               vlsane::ConstraintList,
                               {{Value(5), 0x02, 1}, {Value(1), 0, 1}, {Value(5), 0, 1}, {Value(9), 0, 1}}};
    registerAll();
    Decoded get = ask(0x8810, Msg::Get);
    EXPECT_EQ(get.items, (std::vector<std::uint32_t>{5, 1, 5, 9}));
    EXPECT_EQ(get.currentIndex, 0u);
    EXPECT_EQ(get.defaultIndex, 4u);
}

TEST_F(Bridge, IntRangeAnswersARangeOfTheFiveElements) {
    // The arguments after the id are minimum, maximum, step, current and default, so the last two
    // are easily swapped.
    scanner.intRange(0x8820, 50, 200, 10, 100, 150);
    registerAll();
    Decoded get = ask(0x8820, Msg::Get);
    EXPECT_EQ(get.conType, ConType::Range);
    EXPECT_EQ(get.itemType, 2);
    EXPECT_EQ(get.min, 50u);
    EXPECT_EQ(get.max, 200u);
    EXPECT_EQ(get.step, 10u);
    EXPECT_EQ(get.defaultValue, 150u);
    EXPECT_EQ(get.currentValue, 100u);
}

TEST_F(Bridge, FloatsTravelAsFix32BothWays) {
    scanner.floatRange(0x8822, -2.0f, 2.0f, 0.5f, -1.5f, 0.1f);
    registerAll();
    // Fix32 adds an unsigned fraction to a signed whole part, so -1.5 is -2 plus 0x8000/65536. The
    // default 0.1 gives 6553.6 as a fraction and is rounded up to 6554, or 0x199A.
    EXPECT_EQ(current(0x8822), fix(-2, 0x8000));
    EXPECT_EQ(ask(0x8822, Msg::GetDefault).one(), fix(0, 0x199A));
    EXPECT_EQ(set(0x8822, Twpp::Fix32(-2, 0x8000)), kSuccess);
    EXPECT_EQ(scanner.writesOf(0x8822), std::vector<Value>{Value(-1.5f)});
}

TEST_F(Bridge, BoolOptionListsFalseTrueAndResetAnswersTheStatusAlone) {
    scanner.boolValue(0x8824, true, false);
    registerAll();
    Decoded get = ask(0x8824, Msg::Get);
    EXPECT_EQ(get.itemType, 6);
    EXPECT_EQ(get.items, (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(get.currentIndex, 1u);
    EXPECT_EQ(get.defaultIndex, 0u);
    // A non-zero number is turned into a bool before the write, so the driver receives true and
    // not 2.
    EXPECT_EQ(set(0x8824, Twpp::UInt16(2)), kSuccess);
    Twpp::Capability reset(0x8824, ConType::DontCare);
    // The status is changed after registration and still applies to the next write. The refused
    // reset is recorded too, which is why the default false appears as the second write.
    scanner.options[0x8824].setStatus = vlsane::StatusInvalid;
    EXPECT_EQ(call(0x8824, Msg::Reset, reset), failed(Twpp::ConditionCode::BadValue));
    EXPECT_EQ(reset.container(), nullptr);
    EXPECT_EQ(scanner.writesOf(0x8824), (std::vector<Value>{Value(true), Value(false)}));
}

TEST_F(Bridge, ResetHandsTheDefaultAndAnswersWhatTheDriverLeftInIt) {
    scanner.intRange(0x8820, 0, 1000, 1, 5, 300);
    // Acts as a driver that changes the value in place. The reset passes in the default 300, finds
    // 299 in the same storage afterwards and answers that. The cast requires an int option.
    scanner.options[0x8820].adjust = [](void* value) { *static_cast<std::int32_t*>(value) = 299; };
    registerAll();
    Twpp::Result result;
    Decoded reset = ask(0x8820, Msg::Reset, &result);
    EXPECT_EQ(result, kSuccess);
    EXPECT_EQ(reset.conType, ConType::OneValue);
    EXPECT_EQ(reset.one(), 299u);
    ASSERT_EQ(scanner.writes.size(), 1u);
}

TEST_F(Bridge, RefusedWritesAnswerBadValueAndArraysNeverReachTheDriver) {
    scanner.intValue(0x8827, 1, 1);
    scanner.options[0x8827].setStatus = vlsane::StatusInvalid;
    registerAll();
    EXPECT_EQ(set(0x8827, Twpp::Int32(4)), failed(Twpp::ConditionCode::BadValue));
    // An array container throws before any write happens. The single write counted below is the
    // refused 4, since the scanner records attempts whatever status it returns.
    Twpp::Capability array = Twpp::createArray(Twpp::CapType(0x8827), Twpp::Type::Int32, 1);
    EXPECT_THROW(call(0x8827, Msg::Set, array), Twpp::ContainerException);
    EXPECT_EQ(scanner.writes.size(), 1u);
}

TEST_F(Bridge, StringsAreCutTo255BytesForAnswersAndPassWholeToTheDriver) {
    const std::string longText(300, 'x');
    scanner.options[0x8826] = {vlsane::ValueString,
                               vlsane::ConstraintList,
                               {{Value(std::string("a")), 0, 1}, {Value(longText), 0x03, 1}}};
    registerAll();
    EXPECT_EQ(ask(0x8826, Msg::GetCurrent).text(), std::string(255, 'x'));
    Decoded get = ask(0x8826, Msg::Get);
    // If the current text were cut to 255 bytes before the search, it would not equal the 300-byte
    // item and the index would be 2, meaning no match.
    EXPECT_EQ(get.currentIndex, 1u) << "compared as full texts";
    // These three bytes form one UTF-8 character and must arrive unchanged.
    EXPECT_EQ(set(0x8826, Twpp::Str255("\xE4\xB8\xAD")), kSuccess);
    EXPECT_EQ(scanner.writesOf(0x8826), std::vector<Value>{Value(std::string("\xE4\xB8\xAD"))});
}

TEST_F(Bridge, OptionsThatReportNothingAnswerZeros) {
    for (std::int32_t id : {0x8830, 0x8831, 0x8832, 0x8833})
        scanner.options[id] = {};
    scanner.options[0x8830].valueType = vlsane::ValueInt32;
    scanner.options[0x8831] = {vlsane::ValueString, vlsane::ConstraintNone, {}};
    // With nothing reported the collected vector is five zeros. A list takes the first two as
    // current and default and the other three as items, hence three zero items with the current
    // one found at index 0.
    scanner.options[0x8832] = {vlsane::ValueInt32, vlsane::ConstraintList, {}};
    scanner.options[0x8833] = {vlsane::ValueInt32, vlsane::ConstraintRange, {}};
    registerAll();
    EXPECT_EQ(current(0x8830), 0u);
    EXPECT_EQ(ask(0x8831, Msg::GetCurrent).text(), "");
    Decoded list = ask(0x8832, Msg::Get);
    EXPECT_EQ(list.items, (std::vector<std::uint32_t>{0, 0, 0}));
    EXPECT_EQ(list.currentIndex, 0u);
    EXPECT_EQ(ask(0x8833, Msg::Get).max, 0u);
}

TEST_F(Bridge, EveryAnswerAndLogLineNamesTheOption) {
    scanner.intValue(0x8801, 3, 3);
    registerAll();
    EXPECT_EQ(ask(0x8801, Msg::GetCurrent).cap, 0x8801);
    ASSERT_FALSE(host->logLines.empty());
    // The id is logged in hexadecimal without a prefix, and the line carries its own CR LF.
    EXPECT_EQ(host->logLines.back(), std::make_pair(std::wstring(L"GetCurrent 8801\r\n"), 0));
}

TEST_F(Bridge, ABoolListIsCollectedAsBools) {
    // Current is true and default is false, so the indexes differ and a mix-up of the two roles
    // would show.
    scanner.options[0x8830] = {
        vlsane::ValueBool, vlsane::ConstraintList, {{Value(false), 0x01, 1}, {Value(true), 0x02, 1}}};
    registerAll();
    const Decoded get = ask(0x8830, Msg::Get);
    EXPECT_EQ(get.itemType, 6);
    EXPECT_EQ(get.currentIndex, 1u);
    EXPECT_EQ(get.defaultIndex, 0u);
    EXPECT_EQ(set(0x8830, Twpp::Bool(false)), kSuccess);
    EXPECT_EQ(scanner.writesOf(0x8830), std::vector<Value>{Value(false)});
}

} // namespace
