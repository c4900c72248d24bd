/*
 * Registers a fixed table of capabilities whose ids are also the driver option numbers they read
 * or write. Each table row names a kind, the kind selects one handler, and the handler gets the
 * row's id on every call, so rows of one kind share their code. Reads go through collectOption and
 * answer its first element; writes go through setOption, where status 0 means accepted and any
 * other status is turned into a condition by the host. The handlers keep no state of their own.
 */
#include "caps/fixed_custom_caps.h"

#include "caps/capability_support.h"
#include "caps/handlers.h"
#include "caps/option_values.h"

#include <array>
#include <cstring>
#include <string>

namespace caps {
namespace {

// Selects the handler in handlerOf. A new kind needs its own case there, otherwise it falls
// through to the integer handler.
enum class FixedKind { DriverString, DriverInt, Trigger, AdminLogin, RollerCount, Log };

struct FixedCapRow {
    // Serves twice: as the capability id given to the registry and as the option number given to
    // the scanner.
    std::uint16_t id;
    // Handed to the registry only. The handlers test the message themselves, so a change of the
    // allowed operations has to consider both places.
    std::int32_t flags;
    FixedKind kind;
};

constexpr std::int32_t kGetCurrent = TWQC_GETCURRENT;
constexpr std::int32_t kSetOnly = TWQC_SET;
constexpr std::int32_t kGetCurrentReset = TWQC_GETCURRENT | TWQC_RESET;

// In the order of registration.
//  id      flags  kind
constexpr FixedCapRow kFixedCaps[] = {
    {0x8849, kGetCurrent, FixedKind::DriverInt},        {0x884A, kGetCurrent, FixedKind::DriverString},
    {0x884B, kGetCurrent, FixedKind::DriverString},     {0x884C, kGetCurrent, FixedKind::DriverString},
    {0x884D, kGetCurrent, FixedKind::DriverString},     {0x884E, kGetCurrent, FixedKind::DriverString},
    {0x884F, kGetCurrent, FixedKind::DriverString},     {0x8850, kGetCurrent, FixedKind::DriverString},
    {0x885D, kGetCurrent, FixedKind::DriverString},     {0x8854, kGetCurrent, FixedKind::DriverString},
    {0x8855, kGetCurrent, FixedKind::DriverString},     {0x8852, kGetCurrent, FixedKind::DriverInt},
    {0x8853, kGetCurrent, FixedKind::DriverInt},        {0x8851, kSetOnly, FixedKind::Trigger},
    {0x9900, kSetOnly, FixedKind::AdminLogin},          {0x9901, kSetOnly, FixedKind::AdminLogin},
    {0x9902, kGetCurrentReset, FixedKind::RollerCount}, {0x9903, kGetCurrentReset, FixedKind::Log},
    {0x9904, kGetCurrentReset, FixedKind::Log},
};

constexpr std::uint16_t kAdminLoginCap = 0x9900;
constexpr std::uint32_t kLoginArrayItems = 2;
// An item is 34 bytes in the container but its field in the login record is 32, so the second text
// starts 34 bytes after the first when read and 32 bytes after it when written.
constexpr std::size_t kStr32Bytes = 34;

Result onDriverStringCap(CapabilityHost& host, std::uint16_t id, Msg msg, Capability& data) {
    if (msg != Msg::Get && msg != Msg::GetCurrent) return unsupported();
    Twpp::Str255 text;
    // Element 0 is the option's current value; the driver's text is UTF-8 and is converted for the
    // Str255 item.
    utf8ToStr255(text, elementOr(collectOption<std::string>(host.scanner(), id), 0));
    return answer(data, Twpp::createOneValue(Twpp::CapType(id), text));
}

Result onDriverIntCap(CapabilityHost& host, std::uint16_t id, Msg msg, Capability& data) {
    if (msg != Msg::Get && msg != Msg::GetCurrent) return unsupported();
    const Twpp::Int32 value = elementOr(collectOption<std::int32_t>(host.scanner(), id), 0);
    return answer(data, Twpp::createOneValue(Twpp::CapType(id), value));
}

// Get answers a constant 0 without asking the driver. Set ignores the application's container: the
// write itself is the signal, and its value is zero.
Result onDriverTriggerCap(CapabilityHost& host, std::uint16_t id, Msg msg, Capability& data) {
    if (msg == Msg::Get) return answer(data, Twpp::createOneValue(Twpp::CapType(id), Twpp::Int32(0)));
    if (msg != Msg::Set) return unsupported();
    std::int32_t zero = 0;
    const std::int32_t status = setOption(host.scanner(), id, &zero);
    if (status == 0) return success();
    return failure(host.conditionOfDriverStatus(status));
}

// Copies a Str32 item up to its NUL (at most 32 bytes) into a 32-byte field of the record.
void copyLoginText(const std::uint8_t* item, std::uint8_t* field) {
    std::size_t length = 0;
    // The length is tested before the byte is read, so the scan stops after 32 bytes even without
    // a NUL. A text of 5 bytes copies 5 and leaves the other 27 bytes of the field as they were,
    // which is why the caller must pass a zeroed record.
    while (length < kLoginFieldSize && item[length] != 0)
        ++length;
    std::memcpy(field, item, length);
}

// Two empty Str32 items: cleared here, since not every manager's allocation is zero-filled.
Capability createLoginArray() {
    Capability labels = Twpp::createArray(Twpp::CapType(kAdminLoginCap), Twpp::Type::Str32, kLoginArrayItems);
    Twpp::LockedData locked = Twpp::lockArray(labels);
    // Clears 2 * 34 = 68 bytes behind the array header and leaves the header written by
    // createArray intact.
    std::memset(locked.bytes() + Twpp::kArrayHeader, 0, kLoginArrayItems * kStr32Bytes);
    return labels;
}

Result onAdminLoginCap(CapabilityHost& host, std::uint16_t id, Msg msg, Capability& data) {
    if (msg == Msg::Get) return answer(data, createLoginArray());
    if (msg != Msg::Set) return unsupported();
    // Zeroed because copyLoginText writes neither a terminator nor padding.
    std::array<std::uint8_t, kLoginRecordSize> record{};
    {
        // The inner block releases the lock before the driver is called; from there on only the
        // copied record is used.
        Twpp::LockedData locked = Twpp::lockArray(data);
        const std::uint8_t* bytes = locked.bytes();
        if (!bytes) return badValue();
        // The header states how much the application sent; nothing beyond two Str32 items is read.
        const std::uint64_t needed = Twpp::kArrayHeader + kLoginArrayItems * kStr32Bytes;
        // Must come before the item type, the count and the texts are read, as it establishes that
        // the header plus 68 bytes of items are covered.
        if (Twpp::containerLength(Twpp::ConType::Array, bytes) < needed) return badValue();
        std::uint16_t itemType = 0;
        std::uint32_t count = 0;
        // Copied with memcpy because the fields are packed: the 32-bit count sits at offset 2,
        // which is not aligned for a direct read.
        std::memcpy(&itemType, bytes, sizeof itemType);
        std::memcpy(&count, bytes + 2, sizeof count);
        // More than two items are accepted and the surplus is ignored; fewer than two are refused.
        if (itemType != static_cast<std::uint16_t>(Twpp::Type::Str32) || count < kLoginArrayItems)
            return badValue();
        copyLoginText(bytes + Twpp::kArrayHeader, record.data());
        copyLoginText(bytes + Twpp::kArrayHeader + kStr32Bytes, record.data() + kLoginFieldSize);
    }
    // Both login ids send the same 64-byte record layout; only the option number tells the driver
    // which operation is meant.
    const std::int32_t status = setOption(host.scanner(), id, record.data());
    if (status == 0) return success();
    return failure(host.conditionOfDriverStatus(status));
}

Result onRollerCountCap(CapabilityHost& host, std::uint16_t id, Msg msg, Capability& data) {
    // Reading is the same as for any integer option; only Reset, which writes zero to the
    // counter's option, is added here.
    if (msg == Msg::Get || msg == Msg::GetCurrent) return onDriverIntCap(host, id, msg, data);
    if (msg != Msg::Reset) return unsupported();
    std::int32_t zero = 0;
    const std::int32_t status = setOption(host.scanner(), id, &zero);
    if (status == 0) return success();
    return failure(host.conditionOfDriverStatus(status));
}

Result onLogCap(CapabilityHost& host, std::uint16_t id, Msg msg, Capability& data) {
    switch (msg) {
    case Msg::Get:
        return answer(data, Twpp::createOneValue(Twpp::CapType(id), Twpp::Str255()));
    // Here the container carries input: the application supplies a path, which is passed to the
    // driver under this option, and no value is put into the container.
    case Msg::GetCurrent: {
        const std::string path = Twpp::readStr255Value(data).str();
        // Counts the bytes without the terminating NUL, and is passed by address as the call
        // requires.
        std::int32_t length = static_cast<std::int32_t>(path.size());
        vlsane::ScannerInterface* scanner = host.scanner();
        if (!scanner || !scanner->writeOptionString(id, path.c_str(), &length))
            return failure(Twpp::ConditionCode::OperationError);
        return success();
    }
    case Msg::Reset:
        // Shares the counter's Reset branch, which writes zero to the option with this id.
        return onRollerCountCap(host, id, msg, data);
    default:
        return unsupported();
    }
}

HostHandler handlerOf(FixedKind kind) {
    switch (kind) {
    case FixedKind::DriverString:
        return &onDriverStringCap;
    case FixedKind::DriverInt:
        return &onDriverIntCap;
    case FixedKind::Trigger:
        return &onDriverTriggerCap;
    case FixedKind::AdminLogin:
        return &onAdminLoginCap;
    case FixedKind::RollerCount:
        return &onRollerCountCap;
    case FixedKind::Log:
        return &onLogCap;
    }
    return &onDriverIntCap;
}

} // namespace

void registerFixedCustomCaps(const HostPtr& host, CapabilityRegistry& registry) {
    for (const FixedCapRow& row : kFixedCaps) {
        const HostHandler handler = handlerOf(row.kind);
        const std::uint16_t id = row.id;
        // The closure holds its own copies of the host pointer, the handler and the id, so it does
        // not depend on the loop's variables when the registry calls it later.
        registry.add(id, row.flags, [host, handler, id](Msg msg, Capability& data) {
            return handler(*host, id, msg, data);
        });
    }
}

} // namespace caps
