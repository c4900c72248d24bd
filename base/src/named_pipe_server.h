// The server end of a named pipe: owns the pipe's name and serves the first client that proves
// to be a process of the same user.
#pragma once

#include "pipe_end.h"
#include "unique_fd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vl::base {

class NamedPipeServer {
public:
    // Creates the pipe; null when the name is taken or the pipe cannot be created.
    static std::unique_ptr<NamedPipeServer> open(const std::string& name);

    // The first read waits for a client and performs the handshake; a failed handshake leaves the
    // server waiting for another client. Result codes.
    int read(void* buffer, uint32_t size, uint32_t* count);
    int write(const void* buffer, uint32_t size, uint32_t* count);
    void stop() { end_.stop(); }

private:
    explicit NamedPipeServer(UniqueFd listener) : listener_(std::move(listener)) {}
    int acceptClient();
    void refuseFurtherClients();

    UniqueFd listener_;
    PipeEnd end_;
};

} // namespace vl::base
