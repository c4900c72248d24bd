// The client end of a named pipe: connected to a server of the same user once open returns.
#pragma once

#include "pipe_end.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vl::base {

class NamedPipeClient {
public:
    // Connects and performs the handshake; null when the pipe is missing or busy, the server is
    // not of our user or the handshake fails.
    static std::unique_ptr<NamedPipeClient> open(const std::string& name);

    int read(void* buffer, uint32_t size, uint32_t* count) { return end_.read(buffer, size, count); }
    int write(const void* buffer, uint32_t size, uint32_t* count) { return end_.write(buffer, size, count); }
    void stop() { end_.stop(); }

private:
    NamedPipeClient() = default;

    PipeEnd end_;
};

} // namespace vl::base
