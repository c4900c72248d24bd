// Counters and firmware of the simulated devices, kept in a state file that every process
// using the simulated scanner reads, so that they all see one scanner.
#ifndef VLSANE_STATE_STORE_H
#define VLSANE_STATE_STORE_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace vlsane {

struct DeviceState {
    std::string firmware;
    int32_t rollerCount = 0;
    int32_t scanCount = 0;
    float distortion = 1.0f;
};

class StateStore {
public:
    explicit StateStore(std::string folder);

    // The device's state: the file's entry, else `initial`.
    DeviceState read(const std::string& key, const DeviceState& initial) const;
    // When a replaced state file reaches the disk: before update() returns, or at the next sync().
    // Either way the file is replaced whole, so another process, or this one after a kill, reads
    // the new state; only a power cut before the sync can lose a deferred one.
    enum class Flush { Now, AtSync };

    // Reads, changes and writes back the device's state under an exclusive lock of the folder's
    // lock file; the state file is replaced atomically. False when it cannot be written.
    bool update(const std::string& key, const DeviceState& initial,
                const std::function<void(DeviceState&)>& change, Flush flush = Flush::Now);
    // Flushes the state file and its folder to the disk when an update since the last sync
    // deferred it; false when that fails.
    bool sync();

    // Holds the device for this process (an exclusive lock on its lock file). Answers a
    // descriptor to give back with releaseDevice, DeviceHeldElsewhere when another process holds
    // the device, or -1 when no lock file can be made (the device is then used without one).
    static constexpr int DeviceHeldElsewhere = -2;
    int holdDevice(const std::string& key) const;
    static void releaseDevice(int descriptor);

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    std::atomic<bool> unsynced_{false}; // a deferred update waits for sync()
};

// Replaces `path` by the whole text (vl::AtomicFile); a failed write leaves the old file as it was.
bool writeFileAtomically(const std::string& path, const std::string& text);

} // namespace vlsane

#endif
