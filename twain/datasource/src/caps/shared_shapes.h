// Handler shapes that several capabilities share: a registration row carries the shape's parameters
// and answerShaped answers for the row's id `cap`.
#pragma once

#include "caps/capability_support.h"

#include <cstdint>

namespace caps {

using OptionGetter = std::int32_t (vlsane::ScannerInterface::*)();

// The option id from its getter on the open scanner; 0 without one.
std::int32_t optionIdOf(CapabilityHost& host, OptionGetter getter);

// A Bool option answered as the list {FALSE, TRUE} (DefaultIndex 0), Reset answering the default
// without a write (ICAP_AUTOMATICBORDERDETECTION, 0x8097).
struct BoolListShape {
    OptionGetter option;
};
Result answerShaped(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                    const BoolListShape& shape);

// A Bool option seen as Int32 -1 (on) or -2 (off), default -2 (ICAP_AUTODISCARDBLANKPAGES, 0x8091).
struct DiscardShape {
    OptionGetter option;
};
Result answerShaped(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                    const DiscardShape& shape);

// A Bool option seen as Int32 1 or 0, default 0, Reset writing 0 (0x8037, 0x8111, 0x8114).
struct OnOffShape {
    OptionGetter option;
    Twpp::ConditionCode refusal;
};
Result answerShaped(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                    const OnOffShape& shape);

// An Int32 list option answered as it is (0x8113, 0x8022; 0x8104 as UInt32).
struct IntListShape {
    OptionGetter option;
    bool asUnsigned;
};
Result answerShaped(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                    const IntListShape& shape);

// A driver text answered to every message without code-page conversion (0x8105, 0x8025, 0x8200).
struct TextShape {
    OptionGetter option;
    std::size_t limit;
};
Result answerShaped(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                    const TextShape& shape);

// The value type of a range option.
enum class RangeValue {
    Int32, // seen through single precision; a Set's value is truncated toward zero
    Float, // a Set's value is Whole + Frac / 65536 in single precision
};

// A range option answered as a Range of Fix32 of the driver's own minimum, maximum, step, default and
// current values, GetCurrent and GetDefault as a OneValue of one of them; Set hands the application's
// value over, Reset the default (ICAP_XRESOLUTION, ICAP_GAMMA).
struct RangeShape {
    OptionGetter option;
    RangeValue value;
    bool refusesOutsideLimits; // a Set beyond the minimum or maximum is refused without a write
    // Reset answers the default as a OneValue Fix32 and hands over what that answer holds, as a Set
    // of it would (the container stays when the driver refuses); else it hands over the driver's
    // own default and answers nothing.
    bool resetAnswers;
};
Result answerShaped(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                    const RangeShape& shape);

// How a mapped list answers Reset.
enum class MappedListReset {
    AnswerDefault,      // answers the default without writing it
    WriteMappedDefault, // writes the default mapped to its TWAIN value and back, answers nothing
    WriteDefault,       // writes the driver's default and answers its TWAIN value
};

// An Int32 list option whose every value is mapped to a TWAIN UInt16 value, the list's indexes being
// those of the driver's items (ICAP_FILTER, 0x8007, ICAP_BITDEPTH, ICAP_PIXELTYPE).
struct MappedListShape {
    OptionGetter option;
    Twpp::UInt16 (*twainOf)(std::int32_t driverValue);
    std::int32_t (*driverOf)(std::uint32_t twainValue);
    Twpp::UInt16 (*readSet)(Capability& data); // the application's value in a Set
    MappedListReset reset;
    bool setAnswers;     // a Set answers the TWAIN value of what it wrote
    bool readsBeforeSet; // the driver's values are read before a Set too
    // Logs the driver value about to be written; null for no line.
    void (*logWrite)(CapabilityHost& host, std::int32_t driverValue);
};
Result answerShaped(CapabilityHost& host, std::uint16_t cap, Msg msg, Capability& data,
                    const MappedListShape& shape);

} // namespace caps
