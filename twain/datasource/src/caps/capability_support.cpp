/*
 * Implements the helpers through which capability handlers log, answer and convert numbers. The
 * three answer functions build on each other: answerWhenAccepted() checks the driver's status,
 * answerKeepingAppContainer() checks for a container of the application, and answer() does the
 * move. The number conversions check the range before casting, so no value reaches a cast that
 * cannot hold it.
 */
#include "caps/capability_support.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace caps {

void logText(CapabilityHost& host, int level, const wchar_t* format, ...) {
    std::vector<wchar_t> buffer(256);
    for (;;) {
        // Restarted in each round, because vswprintf uses up the argument list.
        va_list args;
        va_start(args, format);
        const int written = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (written >= 0 && static_cast<std::size_t>(written) < buffer.size()) {
            host.log(std::wstring(buffer.data(), static_cast<std::size_t>(written)), level);
            return;
        }
        // vswprintf does not say how much room it needs: grow until the text fits (bounded).
        if (buffer.size() >= 65536) return;
        // The sizes run 256, 1024, 4096, 16384, 65536, so a text of 300 characters fits in the
        // second round. A format error also returns a negative value and looks like lack of room;
        // the bound ends the loop then, and nothing is logged.
        buffer.resize(buffer.size() * 4);
    }
}

void logCapabilityOperation(CapabilityHost& host, std::uint16_t id, Msg msg) {
    const wchar_t* name = L"Unknown Oper";
    switch (msg) {
    case Msg::Get:
        name = L"Get";
        break;
    case Msg::GetCurrent:
        name = L"GetCurrent";
        break;
    case Msg::GetDefault:
        name = L"GetDefault";
        break;
    case Msg::Set:
        name = L"Set";
        break;
    case Msg::Reset:
        name = L"Reset";
        break;
    default:
        break;
    }
    const int level = (msg == Msg::Set || msg == Msg::Reset) ? 1 : 0;
    logText(host, level, L"%ls %04x\r\n", name, static_cast<unsigned>(id));
}

Result answer(Capability& data, Capability built) {
    Capability::moveAssign(data, built);
    return success();
}

Result answerKeepingAppContainer(Capability& data, Capability built) {
    // Reports success all the same; the built answer is dropped.
    if (data.container()) return success();
    return answer(data, std::move(built));
}

Result answerWhenAccepted(Capability& data, std::int32_t status, Twpp::ConditionCode refusal,
                          Capability built) {
    if (status != 0) return failure(refusal);
    return answerKeepingAppContainer(data, std::move(built));
}

// The items stand in the order false, true, so an index equals the value it selects: current =
// true gives index 1.
Capability boolEnumeration(std::uint16_t cap, bool current, bool defaultIndexTrue) {
    return Twpp::createEnumerationFromList<Twpp::Bool>(
        Twpp::CapType(cap), {Twpp::Bool(false), Twpp::Bool(true)}, current ? 1 : 0, defaultIndexTrue ? 1 : 0);
}

Result answerCropUsesFrame(Msg msg, Capability& data, bool value) {
    if (!isGetMessage(msg)) return badOperation();
    return answer(
        data, Twpp::createOneValue<Twpp::Bool>(Twpp::CapType::IAutomaticCropUsesFrame, Twpp::Bool(value)));
}

std::int32_t floatToInt32(float value) {
    // NaN fails both comparisons below and would reach the cast, where the behaviour is undefined.
    if (std::isnan(value)) return 0;
    // The limit is 2^31 because a float cannot hold 2147483647. Values in range are cut toward
    // zero: 2.9 gives 2 and -2.9 gives -2.
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::uint32_t floatToUInt32(float value) {
    // Negative values become 0 here, as casting one of -1 or below to an unsigned type is
    // undefined.
    if (std::isnan(value) || value <= 0.0f) return 0;
    if (value >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

// Clamps instead of wrapping: 40000 gives 32767, where keeping the low 16 bits would give -25536.
std::int16_t saturateInt16(std::int32_t value) {
    if (value > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
    if (value < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(value);
}

Twpp::Str255 rawStr255(const std::string& text, std::size_t limit) {
    // Without a NUL, find returns npos and substr takes the whole text. The limit then counts
    // bytes, not characters.
    const std::size_t end = text.find('\0');
    std::string bytes = text.substr(0, end);
    if (bytes.size() > limit) bytes.resize(limit);
    return Twpp::Str255(bytes);
}

} // namespace caps
