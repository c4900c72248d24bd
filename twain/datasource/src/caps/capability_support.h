// Pieces every capability handler shares: result shorthands, the operation log line, moving an
// answer into the application's capability, the list answer family, list positions and the
// saturating number conversions.
#pragma once

#include "caps/capability_host.h"
#include "twpp/containers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace caps {

using Twpp::Capability;
using Twpp::Msg;
using Twpp::Result;

// Query-support flags of a registered capability.
constexpr std::int32_t kReadOnly = static_cast<std::int32_t>(TWQC_GET | TWQC_GETDEFAULT | TWQC_GETCURRENT);
constexpr std::int32_t kNegotiable = kReadOnly | static_cast<std::int32_t>(TWQC_SET | TWQC_RESET);

inline Result success() {
    return Result::success();
}
inline Result failure(Twpp::ConditionCode condition) {
    return Result::failure(condition);
}
inline Result badOperation() {
    return failure(Twpp::ConditionCode::CapBadOperation);
}
inline Result badValue() {
    return failure(Twpp::ConditionCode::BadValue);
}
inline Result seqError() {
    return failure(Twpp::ConditionCode::SeqError);
}
inline Result unsupported() {
    return failure(Twpp::ConditionCode::CapUnsupported);
}
inline Result statusResult(std::int32_t status, Twpp::ConditionCode refusal) {
    return status == 0 ? success() : failure(refusal);
}

inline bool isGetMessage(Msg msg) {
    return msg == Msg::Get || msg == Msg::GetCurrent || msg == Msg::GetDefault;
}

// printf-style wide text (%ls for wide strings) handed to the driver's log at `level`.
void logText(CapabilityHost& host, int level, const wchar_t* format, ...);
// "Get 0001\r\n" at level 0, "Set 1118\r\n" / "Reset ..." at level 1.
void logCapabilityOperation(CapabilityHost& host, std::uint16_t id, Msg msg);

// Moves an answer into the application's capability (ids, container kind and container).
Result answer(Capability& data, Capability built);
// The same for answers to Set and Reset, which never replace a container the application owns:
// with one present, the answer is dropped and the application's capability stays as sent.
Result answerKeepingAppContainer(Capability& data, Capability built);
// A Set or Reset that hands a value to the driver: answered as answerKeepingAppContainer when the
// driver took it (status 0), else {refusal, Failure} with the application's capability as sent (an
// application frees nothing after a failure) and the answer freed.
Result answerWhenAccepted(Capability& data, std::int32_t status, Twpp::ConditionCode refusal,
                          Capability built);

// Position of the first item equal to value; the number of items when none is.
template <class T>
std::uint32_t firstIndexOf(const std::vector<T>& items, const T& value) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == value) return static_cast<std::uint32_t>(i);
    return static_cast<std::uint32_t>(items.size());
}
// Position of the last item equal to value; 0 when none is.
template <class T>
std::uint32_t lastIndexOf(const std::vector<T>& items, const T& value) {
    std::uint32_t found = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == value) found = static_cast<std::uint32_t>(i);
    return found;
}

// The answers of a capability whose values form a list.
template <class T>
struct ListAnswer {
    std::uint16_t cap;
    std::vector<T> items;
    T current;
    T defaultValue;
    std::uint32_t currentIndex;
    std::uint32_t defaultIndex;
};

// Get: the Enumeration; GetCurrent: OneValue current; GetDefault and Reset: OneValue default, Reset
// also storing the default into *resetTarget when given; Set and others: {CapBadOperation, Failure}.
template <class T>
Result answerList(Msg msg, Capability& data, ListAnswer<T> list, T* resetTarget = nullptr) {
    const Twpp::CapType cap = Twpp::CapType(list.cap);
    switch (msg) {
    case Msg::Get:
        if constexpr (std::is_same_v<T, Twpp::UInt32>)
            return answer(data, Twpp::createEnumerationFromList<T>(std::move(list.items), list.currentIndex,
                                                                   list.defaultIndex));
        else
            return answer(data, Twpp::createEnumerationFromList<T>(cap, std::move(list.items),
                                                                   list.currentIndex, list.defaultIndex));
    case Msg::GetCurrent:
        return answer(data, Twpp::createOneValue<T>(cap, list.current));
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue<T>(cap, list.defaultValue));
    case Msg::Reset:
        if (resetTarget) *resetTarget = list.defaultValue;
        return answerKeepingAppContainer(data, Twpp::createOneValue<T>(cap, list.defaultValue));
    default:
        return badOperation();
    }
}

// Enumeration Bool {FALSE, TRUE} with the two indexes.
Capability boolEnumeration(std::uint16_t cap, bool current, bool defaultIndexTrue);
// Get, GetCurrent and GetDefault: OneValue Bool labelled 0x1157; others {CapBadOperation, Failure}.
Result answerCropUsesFrame(Msg msg, Capability& data, bool value);

// The low 16 bits of a driver value, as 16-bit capabilities carry it.
inline Twpp::UInt16 low16(std::int32_t value) {
    return static_cast<Twpp::UInt16>(value & 0xFFFF);
}

// Conversions that saturate at the target's limits and take NaN as 0.
std::int32_t floatToInt32(float value);
std::uint32_t floatToUInt32(float value);
std::int16_t saturateInt16(std::int32_t value);

// The Str255 of a text's bytes up to its first NUL, at most `limit` of them, without conversion.
Twpp::Str255 rawStr255(const std::string& text, std::size_t limit = 255);

} // namespace caps
