// The one map from a driver status to the TWAIN condition code the source answers with.
#pragma once

#include "twpp/types.h"

namespace vlds {

Twpp::ConditionCode driverStatusToCondition(int status) noexcept;

} // namespace vlds
