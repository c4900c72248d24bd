/*
 * Moves bytes over a connected socket with non-blocking calls and sleeps in poll only when the
 * socket has no data or no room. A watcher thread, started by attach, follows the peer process and
 * sets peerGone_ when it ends, while stop sets stopped_. Both then write to one eventfd that every
 * wait also polls, so a blocked transfer returns. The flag is set before that write, so a woken
 * thread already sees the reason. Transfers through read and write fail until attach has set
 * connected_.
 */
#include "pipe_end.h"

#include "VLBase.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace vl::base {

namespace {

// How often the watcher looks at /proc when the kernel cannot hand out process descriptors.
constexpr int kProcPollMilliseconds = 100;

// An invalid descriptor means either that the kernel lacks the call or that the process is gone.
// Only errno tells these apart (ENOSYS or ESRCH), so the caller must look at it before it can
// change.
UniqueFd openProcessFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
    errno = ENOSYS;
    return UniqueFd();
#endif
}

// True when the process no longer runs: gone from /proc, or a zombie waiting to be reaped.
bool processHasEnded(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", static_cast<long>(pid));
    FILE* file = std::fopen(path, "re");
    // Only a missing entry proves the end. Any other failure, such as too many open files, counts
    // as still running, and the watcher looks again later.
    if (!file) return errno == ENOENT || errno == ESRCH;
    char line[512] = {};
    const bool gotLine = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!gotLine) return true;
    // The state follows the command name, which is in parentheses and may hold anything.
    const std::string stat = line;
    // In "42 (a) b) Z 1" the search from the back finds the second ')', and the state Z stands two
    // bytes after it.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return false;
    const char state = stat[close + 2];
    return state == 'Z' || state == 'X';
}

} // namespace

void encodeProcessId(uint32_t id, uint8_t bytes[4]) {
    for (int n = 0; n < 4; ++n)
        bytes[n] = uint8_t(id >> (8 * n));
}

uint32_t decodeProcessId(const uint8_t bytes[4]) {
    // Each byte is widened to unsigned before its shift: as a plain int, a last byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

PipeEnd::PipeEnd() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!wake_.valid()) throw std::system_error(errno, std::generic_category(), "eventfd");
}

PipeEnd::~PipeEnd() {
    // Without the stop, the join would last as long as the peer process lives.
    stop();
    if (watcher_) watcher_->join();
}

bool PipeEnd::attach(UniqueFd socket, pid_t peer) {
    pidFd_ = openProcessFd(peer);
    const bool alreadyEnded = !pidFd_.valid() && errno == ESRCH;
    socket_ = std::move(socket);
    try {
        watcher_ = std::make_unique<Thread>([this, peer, alreadyEnded] { watchPeer(peer, alreadyEnded); });
    } catch (...) {
        socket_.reset();
        return false;
    }
    // Set last and with release order, so a thread that sees isConnected answer true also sees the
    // finished socket_.
    connected_.store(true, std::memory_order_release);
    return true;
}

void PipeEnd::stop() {
    stopped_ = true;
    wake();
}

void PipeEnd::wake() {
    const uint64_t one = 1;
    // The counter only grows and nobody reads it, so the wake-up stays visible to every later wait.
    [[maybe_unused]] ssize_t ignored = ::write(wake_.get(), &one, sizeof one);
}

void PipeEnd::watchPeer(pid_t peer, bool alreadyEnded) {
    const UniqueFd& pidFd = pidFd_;
    if (alreadyEnded) {
        peerGone_ = true;
        wake();
        return;
    }
    for (;;) {
        pollfd fds[2] = {{wake_.get(), POLLIN, 0}, {pidFd.get(), POLLIN, 0}};
        // Without a process descriptor only the wake-up is polled, and the timeout turns the loop
        // into a regular look at /proc.
        const nfds_t count = pidFd.valid() ? 2 : 1;
        const int ready = ::poll(fds, count, pidFd.valid() ? -1 : kProcPollMilliseconds);
        if (ready < 0 && errno != EINTR) return;
        if (fds[0].revents != 0 || isFinished()) return;
        const bool ended = pidFd.valid() ? fds[1].revents != 0 : processHasEnded(peer);
        if (ended) {
            peerGone_ = true;
            wake();
            return;
        }
    }
}

bool PipeEnd::waitFor(int fd, short events) {
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {wake_.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A stop wins even over ready data, but the peer's end does not, which is why isFinished
        // is not the test here.
        if (stopped_.load()) return false;
        // Ready data or an error on the socket is collected by the caller even after the peer's end.
        if (fds[0].revents != 0) return true;
        if (fds[1].revents != 0) return false;
    }
}

bool PipeEnd::sendAll(int fd, const void* buffer, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    size_t sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL makes a closed peer an error instead of a SIGPIPE, and MSG_DONTWAIT leaves
        // all waiting to waitFor, where a stop is noticed.
        const ssize_t n = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT)) return false;
            continue;
        }
        // Part of the buffer may already be sent, and the caller is not told how much.
        return false;
    }
    return true;
}

bool PipeEnd::receiveExactly(int fd, void* buffer, size_t size) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t received = 0;
    while (received < size) {
        const ssize_t n = ::recv(fd, bytes + received, size - received, MSG_DONTWAIT);
        if (n > 0) {
            received += size_t(n);
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(fd, POLLIN)) return false;
            continue;
        }
        return false;
    }
    return true;
}

int PipeEnd::read(void* buffer, uint32_t size, uint32_t* count) {
    if (!isConnected() || isFinished()) return VL_FAILURE;
    // A zero-byte receive would answer 0, which below means a closed peer, so this case is settled
    // first.
    if (size == 0) {
        if (count) *count = 0;
        return VL_OK;
    }
    for (;;) {
        const ssize_t n = ::recv(socket_.get(), buffer, size, MSG_DONTWAIT);
        if (n > 0) {
            if (count) *count = uint32_t(n);
            return VL_OK;
        }
        if (n == 0) return VL_FAILURE; // the peer closed its end
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return VL_FAILURE;
        if (!waitFor(socket_.get(), POLLIN)) return VL_FAILURE;
    }
}

int PipeEnd::write(const void* buffer, uint32_t size, uint32_t* count) {
    if (!isConnected() || isFinished()) return VL_FAILURE;
    if (!sendAll(socket_.get(), buffer, size)) return VL_FAILURE;
    if (count) *count = size;
    return VL_OK;
}

} // namespace vl::base
