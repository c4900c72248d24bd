// Names the call trace and the log lines print for TWAIN codes; a value without a name prints as
// its decimal number.
#pragma once

#include "twpp/types.h"

#include <cstdint>
#include <string>

namespace vlds {

std::wstring dataGroupName(std::uint32_t dataGroup);
std::wstring datName(std::uint16_t dat);
std::wstring msgName(std::uint16_t msg);
std::wstring returnCodeName(std::uint16_t returnCode);
std::wstring conditionCodeName(std::uint16_t condition);
std::wstring stateName(std::uint16_t state);

// Id of the calling thread as the log lines print it (%x).
unsigned long currentThreadId();

} // namespace vlds
