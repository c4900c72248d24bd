// The compile-time values that tell the product variants of the data source apart. The build
// defines them (twain/datasource/CMakeLists.txt); everything else is one source set.
#pragma once

#include "twpp/types.h"

#include <cstdint>

namespace vlds {

// Series text: "R700" gives the family "R700 Series" and the product "VORLASCAN R700 TWAIN".
constexpr const char* kSeries = VL_DS_SERIES;
// Numeric id of the device that open_scanner opens: vendor high 16 bits, series low 16.
constexpr std::uint32_t kDeviceId = VL_DS_DEVICE_ID;
// Build number inside the version text of the identity.
constexpr const char* kBuildNumber = VL_DS_BUILD_NUMBER;
// Registry value under HKEY_LOCAL_MACHINE\Software\VORLAScan naming the driver's folder.
constexpr const char* kDriverPathValue = VL_DS_REGISTRY_VALUE;

// The source identity of this variant, built once when the library is loaded (Id 0).
const Twpp::Identity& sourceIdentity();

} // namespace vlds
