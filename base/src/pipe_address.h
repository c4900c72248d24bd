// Where a named pipe lives: a Unix-domain socket address in the abstract namespace.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <string>

namespace vl::base {

struct PipeAddress {
    sockaddr_un address;
    socklen_t length;
};

// The address of the pipe called name. A name too long for the address is replaced by the hex
// MD5 of it under a prefix of its own, so long names keep apart and never meet a short one.
PipeAddress pipeAddress(const std::string& name);

} // namespace vl::base
