/*
 * Connects to the pipe's socket, checks the peer's user, then exchanges process ids before handing
 * the socket to the pipe end. An early return closes the socket through its owner.
 */
#include "named_pipe_client.h"

#include "pipe_address.h"
#include "unique_fd.h"

#include <sys/socket.h>
#include <unistd.h>

namespace vl::base {

std::unique_ptr<NamedPipeClient> NamedPipeClient::open(const std::string& name) {
    if (name.empty()) return nullptr;
    std::unique_ptr<NamedPipeClient> client(new NamedPipeClient());
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid()) return nullptr;
    // Non-blocking, so a missing pipe is refused and a busy one (its one place taken) answers
    // EAGAIN at once instead of waiting.
    const PipeAddress address = pipeAddress(name);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0)
        return nullptr;

    // The kernel supplies these credentials, so they do not depend on what the peer sends.
    ucred server{};
    socklen_t length = sizeof server;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &server, &length) != 0) return nullptr;
    if (server.uid != ::geteuid()) return nullptr;

    PipeEnd& end = client->end_;
    uint8_t idBytes[4];
    encodeProcessId(uint32_t(::getpid()), idBytes);
    // Our id goes first because the server reads the client's id before answering; waiting first
    // would leave both sides waiting.
    if (!end.sendAll(socket.get(), idBytes, sizeof idBytes)) return nullptr;
    if (!end.receiveExactly(socket.get(), idBytes, sizeof idBytes)) return nullptr;
    const uint32_t serverId = decodeProcessId(idBytes);
    // The id sent must match the one the kernel reports.
    if (serverId == 0 || serverId != uint32_t(server.pid)) return nullptr;
    if (!end.attach(std::move(socket), server.pid)) return nullptr;
    return client;
}

} // namespace vl::base
