#include "named_pipe_server.h"

#include "VLBase.h"
#include "pipe_address.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vl::base {

std::unique_ptr<NamedPipeServer> NamedPipeServer::open(const std::string& name) {
    if (name.empty()) return nullptr;
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener.valid()) return nullptr;
    const PipeAddress address = pipeAddress(name);
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0)
        return nullptr;
    // A backlog of 0 queues one client: a second one is refused at once as busy.
    if (::listen(listener.get(), 0) != 0) return nullptr;
    return std::unique_ptr<NamedPipeServer>(new NamedPipeServer(std::move(listener)));
}

int NamedPipeServer::read(void* buffer, uint32_t size, uint32_t* count) {
    if (end_.isStopped()) return VL_FAILURE;
    if (!end_.isConnected()) {
        const int handshake = acceptClient();
        if (handshake != VL_OK) return handshake;
    }
    return end_.read(buffer, size, count);
}

int NamedPipeServer::write(const void* buffer, uint32_t size, uint32_t* count) {
    return end_.write(buffer, size, count);
}

// Waits for a client, checks that it runs as our user under the process id it sends, and answers
// with ours.
int NamedPipeServer::acceptClient() {
    for (;;) {
        if (!end_.waitFor(listener_.get(), POLLIN)) return VL_FAILURE;
        UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (client.valid()) {
            ucred peer{};
            socklen_t length = sizeof peer;
            if (::getsockopt(client.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return VL_FAILURE;
            if (peer.uid != ::geteuid()) return VL_FAILURE;
            uint8_t idBytes[4];
            if (!end_.receiveExactly(client.get(), idBytes, sizeof idBytes)) return VL_FAILURE;
            const uint32_t claimed = decodeProcessId(idBytes);
            if (claimed == 0 || claimed != uint32_t(peer.pid)) return VL_FAILURE;
            encodeProcessId(uint32_t(::getpid()), idBytes);
            if (!end_.sendAll(client.get(), idBytes, sizeof idBytes)) return VL_FAILURE;
            if (!end_.attach(std::move(client), peer.pid)) return VL_FAILURE;
            refuseFurtherClients();
            return VL_OK;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
            return VL_FAILURE;
    }
}

// The server serves one client for its whole life. The name stays taken, new clients are refused,
// and one that queued meanwhile is disconnected.
void NamedPipeServer::refuseFurtherClients() {
    ::shutdown(listener_.get(), SHUT_RDWR);
    for (;;) {
        const int queued = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (queued < 0) break;
        ::close(queued);
    }
}

} // namespace vl::base
