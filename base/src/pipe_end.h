// What the two ends of a named pipe share: the connected socket, the stop and peer-gone states,
// the wake-up that releases every wait, and the watcher of the peer process.
#pragma once

#include "thread.h"
#include "unique_fd.h"

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace vl::base {

class PipeEnd {
public:
    // Throws std::system_error when the wake-up cannot be created.
    PipeEnd();
    // Stops the end and joins its watcher; never waits for the peer process.
    ~PipeEnd();
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;

    // Makes socket, whose peer has proved to be process peer, the connection and starts watching
    // that process. False, with the socket closed, when the watcher cannot start.
    bool attach(UniqueFd socket, pid_t peer);
    bool isConnected() const { return connected_.load(std::memory_order_acquire); }
    // True once stopped or once the peer process has ended: transfers are over.
    bool isFinished() const { return stopped_.load() || peerGone_.load(); }
    bool isStopped() const { return stopped_.load(); }

    // Releases every wait of this end for good.
    void stop();

    // One receive of up to size bytes; a result code.
    int read(void* buffer, uint32_t size, uint32_t* count);
    // Sends all size bytes; a result code.
    int write(const void* buffer, uint32_t size, uint32_t* count);

    // Blocking helpers on any socket of this end, released by stop and by the peer's end.
    bool sendAll(int fd, const void* buffer, size_t size);
    bool receiveExactly(int fd, void* buffer, size_t size);
    // Waits until fd reports events; false when the end was stopped or its peer is gone first.
    bool waitFor(int fd, short events);

private:
    // Marks the peer gone and wakes every wait once its process has ended; ends on stop.
    void watchPeer(pid_t peer, bool alreadyEnded);
    void wake();

    UniqueFd wake_;
    UniqueFd socket_;
    UniqueFd pidFd_; // the peer process, when the kernel hands out process descriptors
    std::atomic<bool> connected_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> peerGone_{false};
    std::unique_ptr<Thread> watcher_;
};

// The process id sent in the handshake, 4 bytes little-endian.
void encodeProcessId(uint32_t id, uint8_t bytes[4]);
uint32_t decodeProcessId(const uint8_t bytes[4]);

} // namespace vl::base
