// The device model behind both faces of the simulated scanner: configuration, devices, their
// options and counters, the driver's thread and the open scanner objects and backend handles.
// One per process, made by the first call; freed only when the library is unloaded with both faces
// stopped, so late calls of a process that ends with a face started find it.
#ifndef VLSANE_MODEL_H
#define VLSANE_MODEL_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CallbackSlot.h"
#include "Config.h"
#include "DriverThread.h"
#include "Journal.h"
#include "KeptTexts.h"
#include "StateStore.h"
#include "Statuses.h"
#include "sane_backend.h"

namespace vlsane {

class Scanner;

struct Device {
    DeviceSpec spec; // options hold their current values
    bool online = true;
    uint64_t departures = 0; // times it left (was unplugged or went off-line): work it outlives fails
    std::vector<uint8_t> customData;
    std::string deviceLog;
    int holdDescriptor = -1;
    int holdCount = 0;
    int backendOpenCount = 0;
    bool testScanDone = false;
    std::string colorModeText;
    int32_t scanResolution = 0;
    int32_t hostLanguage = -1; // the TWAIN language the host set (option 0x102C), -1 none

    std::string stateKey() const { return spec.serial.empty() ? spec.name : spec.serial; }
    DeviceState initialState() const;
    OptionSpec* option(int32_t id);
    int32_t featureId(const std::string& feature) const; // 0 when the device lacks it
    bool supports(const std::string& what) const { return spec.unsupported.count(what) == 0; }
};

struct BackendHandle {
    std::shared_ptr<Device> device;
};

class Model {
public:
    static Model& instance();
    // Frees the model when both faces are stopped and no call is using it; the next call makes a
    // new one. Run when the library is unloaded.
    static void freeIfStopped();

    // ---- Faces: each start loads the configuration when the model is not running ----
    int32_t startDriverFace();
    void stopDriverFace();
    int32_t startBackendFace(vlsane_event_callback callback, void* param);
    void stopBackendFace();
    bool running();

    // The model's lock, held for as long as the view lives. Every field of the model, of its
    // devices and of its scanner objects is read and written only through a live view. The lock
    // is not recursive: a holder calls none of the model's other methods, only the view's (the
    // journal and the configured statuses have locks of their own and may be used).
    class Locked {
    public:
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

        bool running() const { return model_.thread_ != nullptr; }
        // Queues a task on the driver's thread; nothing when the model is stopped.
        void post(std::function<void()> task, int delayMs = 0) const;
        // Wakes the callers waiting for a change (see waitFor).
        void notifyAll() const { model_.changed_.notify_all(); }
        // Waits, the lock let go meanwhile, until `ready` holds or `limit` passed.
        template <class Duration, class Predicate>
        bool waitFor(Duration limit, Predicate ready) {
            return model_.changed_.wait_for(lock_, limit, std::move(ready));
        }

    private:
        friend class Model;
        explicit Locked(Model& model) : model_(model), lock_(model.mutex_) {}
        void unlock() { lock_.unlock(); }
        void relock() { lock_.lock(); }

        Model& model_;
        std::unique_lock<std::mutex> lock_;
    };
    Locked lock() { return Locked(*this); }

    // ---- Devices ----
    std::shared_ptr<Device> deviceById(uint32_t deviceId);
    std::shared_ptr<Device> deviceByName(const std::string& name);
    // How a face's open of a device ended.
    enum class DeviceOpen {
        Opened,        // the device is held for this process until releaseDevice
        NotThere,      // no such device, or it is offline
        HeldElsewhere, // another process holds it
    };
    // The open both faces share: a device that is there and online is held for this process.
    DeviceOpen openDevice(const std::shared_ptr<Device>& device);
    void releaseDevice(Device& device);
    DeviceState state(const Device& device);
    // Changes the device's state in the state file, on the disk before it returns unless `flush`
    // defers that to syncState (the counting of fed sheets).
    bool updateState(const Device& device, const std::function<void(DeviceState&)>& change,
                     StateStore::Flush flush = StateStore::Flush::Now);
    // Puts deferred state updates on the disk: at the end of a scan and when a scanner closes.
    void syncState();
    int32_t setOnline(const std::string& name, bool online);

    // ---- Test hooks, each with its own lock (usable with the model locked or not) ----
    Journal& journal() { return journal_; }
    Statuses& statuses() { return statuses_; } // reset from the configuration at each start
    // Event data that must outlive the call, kept until the model starts again.
    KeptTexts& keptTexts() { return keptTexts_; }

    void appendDriverLog(const std::string& line);
    std::string driverLog();
    void clearDriverLog();

    // ---- Scanner objects (data-source face) ----
    void addScanner(const std::shared_ptr<Scanner>& scanner);
    void removeScanner(Scanner* scanner);
    std::vector<std::shared_ptr<Scanner>> scanners();

    // ---- Driver thread and events ----
    void post(std::function<void()> task, int delayMs = 0);
    bool onDriverThread();
    bool waitIdle(int timeoutMs);
    void fireBackendEvent(int event, void* data);
    void postDeviceEvent(const std::shared_ptr<Device>& device, int event);

    // ---- Backend device handles ----
    BackendHandle* openHandle(const std::shared_ptr<Device>& device);
    bool closeHandle(BackendHandle* handle); // false for a handle that is not open
    std::shared_ptr<Device> handleDevice(BackendHandle* handle);

    TimingSpec timing();
    std::string driverVersion();
    std::string stateFolder();

private:
    Model() = default;
    int32_t ensureRunning(const Locked&);
    void stopIfUnused(Locked& locked);

    // Guards every field of the model and of its devices and scanner objects; taken through lock().
    std::mutex mutex_;
    std::condition_variable changed_;

    std::unique_ptr<Config> config_;
    std::shared_ptr<StateStore> store_; // shared: state updates use it outside the lock
    std::mutex stateMutex_;             // state updates of this process follow one another
    std::vector<std::shared_ptr<Device>> devices_;
    std::shared_ptr<DriverThread> thread_; // shared: waitIdle uses it outside the lock
    std::vector<std::shared_ptr<DriverThread>> retiredThreads_;
    std::vector<std::shared_ptr<Scanner>> scanners_;
    std::set<BackendHandle*> handles_;
    Journal journal_;
    Statuses statuses_;
    KeptTexts keptTexts_;
    std::string driverLog_;
    int driverFaceCount_ = 0;
    bool backendFace_ = false;

    CallbackSlot<vlsane_event_callback> backendCallback_;
};

} // namespace vlsane

#endif
