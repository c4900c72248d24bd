// The fixed custom capabilities every open source carries: device information read from driver
// options of the same numbers, the trigger, the administrator sign-in and sign-out, the roller
// counter and the driver and device logs.
#pragma once

#include "caps/capability_host.h"

#include <cstddef>
#include <cstdint>

namespace caps {

constexpr std::size_t kLoginRecordSize = 64;
constexpr std::size_t kLoginFieldSize = 32;

void registerFixedCustomCaps(const HostPtr& host, CapabilityRegistry& registry);

} // namespace caps
