/*
 * Turns a pipe name into a socket address, the same one for server and client, so both meet by
 * name alone.
 */
#include "pipe_address.h"

#include "md5.h"

#include <cstddef>
#include <cstring>

namespace vl::base {

namespace {

constexpr char kNamePrefix[] = "vl-pipe/";
constexpr char kDigestPrefix[] = "vl-pipe-md5/";

std::string hexDigest(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : md5(text.data(), text.size())) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0xF];
    }
    return hex;
}

} // namespace

PipeAddress pipeAddress(const std::string& name) {
    PipeAddress result{};
    result.address.sun_family = AF_UNIX;
    // The abstract namespace: a leading NUL, then the name's bytes, with no terminator.
    constexpr size_t kRoom = sizeof(result.address.sun_path) - 1;
    std::string abstractName = kNamePrefix + name;
    // With Linux's 108-byte sun_path, names up to 99 bytes fit after the 8-byte prefix; the digest
    // form always takes 44.
    if (abstractName.size() > kRoom) abstractName = kDigestPrefix + hexDigest(name);
    std::memcpy(result.address.sun_path + 1, abstractName.data(), abstractName.size());
    // The length must be exact: trailing zero bytes would count as part of an abstract name.
    result.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstractName.size());
    return result;
}

} // namespace vl::base
