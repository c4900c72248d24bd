// Handler shapes that several capabilities share, each instance described by one row.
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
    std::uint16_t cap;
    OptionGetter option;
};
Result answerBoolListOption(CapabilityHost& host, Msg msg, Capability& data, const BoolListShape& shape);

// A Bool option seen as Int32 -1 (on) or -2 (off), default -2 (ICAP_AUTODISCARDBLANKPAGES, 0x8091).
struct DiscardShape {
    std::uint16_t cap;
    OptionGetter option;
};
Result answerDiscardOption(CapabilityHost& host, Msg msg, Capability& data, const DiscardShape& shape);

// A Bool option seen as Int32 1 or 0, default 0, Reset writing 0 (0x8037, 0x8111, 0x8114).
struct OnOffShape {
    std::uint16_t cap;
    OptionGetter option;
    Twpp::ConditionCode refusal;
};
Result answerOnOffOption(CapabilityHost& host, Msg msg, Capability& data, const OnOffShape& shape);

// An Int32 list option answered as it is (0x8113, 0x8022; 0x8104 as UInt32).
struct IntListShape {
    std::uint16_t cap;
    OptionGetter option;
    bool asUnsigned;
};
Result answerIntListOption(CapabilityHost& host, Msg msg, Capability& data, const IntListShape& shape);

// A driver text answered to every message without code-page conversion (0x8105, 0x8025, 0x8200).
struct TextShape {
    std::uint16_t cap;
    OptionGetter option;
    std::size_t limit;
};
Result answerTextOption(CapabilityHost& host, Msg msg, Capability& data, const TextShape& shape);

} // namespace caps
