// The MD5 digest (RFC 1321).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vl::base {

using Md5Digest = std::array<uint8_t, 16>;

Md5Digest md5(const void* data, size_t size);

} // namespace vl::base
