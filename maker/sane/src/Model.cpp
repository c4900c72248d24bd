/*
 * Runs the device model that both faces share: makes and frees the one Model, loads it from the
 * configuration when a face starts it, and stops the driver's thread once neither face needs it.
 * Calls take the model's lock for short sections and copy out the shared pointers they need. They
 * detach scanners, update the state file and fire events after letting it go, because the lock is
 * not recursive and those steps may need it. Device events travel as tasks on the driver's thread
 * to the backend's callback.
 */
#include "Model.h"

#include "StateStore.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "OptionTable.h"
#include "Scanner.h"

namespace vlsane {
namespace {

// The driver log keeps its most recent bytes.
constexpr size_t MaxDriverLogBytes = 1 << 20;

// The model of the process, made by the first call that needs it.
std::atomic<Model*> theModel{nullptr};
// Held while theModel is made or freed, so two first calls at once cannot make two models.
std::mutex theModelMaking;

// A host that unloads the library (the data source dlcloses it after uninitialize) would lose the
// model with the library's memory: it is freed then, when both faces are stopped. One still running
// at unload (a process ending with a face started) is left as it is, for the calls that may still come.
__attribute__((destructor)) void freeModelAtUnload() {
    Model::freeIfStopped();
}

} // namespace

// The device's state as configured. state() answers with it while there is no store, and the store
// gets it with each read and update.
DeviceState Device::initialState() const {
    DeviceState state;
    state.firmware = spec.firmware;
    state.rollerCount = spec.rollerCount;
    state.scanCount = spec.scanCount;
    state.distortion = spec.distortion;
    return state;
}

// Points into the device's own spec, so a write through it changes the current value. Null for an
// unknown id; of repeated ids the first wins.
OptionSpec* Device::option(int32_t id) {
    for (OptionSpec& option : spec.options)
        if (option.id == id) return &option;
    return nullptr;
}

int32_t Device::featureId(const std::string& feature) const {
    const auto found = spec.features.find(feature);
    return found == spec.features.end() ? 0 : found->second;
}

Model& Model::instance() {
    // The usual path takes no mutex: the acquire pairs with the release store below, so a thread
    // that sees the pointer also sees the finished model.
    if (Model* model = theModel.load(std::memory_order_acquire)) return *model;
    std::lock_guard<std::mutex> making(theModelMaking);
    // Looked at again, since another thread may have made the model while this one waited. The
    // mutex already gives the ordering, so relaxed is enough.
    Model* model = theModel.load(std::memory_order_relaxed);
    if (!model) {
        model = new Model();
        theModel.store(model, std::memory_order_release);
    }
    return *model;
}

void Model::freeIfStopped() {
    std::lock_guard<std::mutex> making(theModelMaking);
    Model* model = theModel.load(std::memory_order_acquire);
    if (!model) return;
    {
        // Not waited for: a lock held now means the model is in use.
        std::unique_lock<std::mutex> held(model->mutex_, std::try_to_lock);
        if (!held || model->thread_ || model->driverFaceCount_ > 0 || model->backendFace_) return;
    }
    // The model's mutex was let go at the end of the block above, as a locked mutex must not be
    // destroyed. The pointer is cleared before the delete, so a later instance() makes a new
    // model.
    theModel.store(nullptr, std::memory_order_release);
    delete model; // joins the driver threads that ended themselves
}

// A set thread_ is what counts as running, so it is made last; after a failed load it stays null
// and the next start loads again.
int32_t Model::ensureRunning(const Locked&) {
    if (thread_) return StatusGood;
    try {
        // Loaded into a local first: when loading throws, the configuration, store and devices of
        // the last run are still in place.
        auto config = std::make_unique<Config>(loadConfig(defaultConfigPath()));
        if (store_) store_->sync(); // a count still deferred by the last run goes to the disk first
        store_ = std::make_unique<StateStore>(config->stateDir);
        // Every start makes new Device objects. A pointer kept from an earlier run still works but
        // is no longer the one the lookups return.
        devices_.clear();
        for (const DeviceSpec& spec : config->devices) {
            auto device = std::make_shared<Device>();
            device->spec = spec;
            device->online = spec.online;
            device->customData.assign(spec.customData.begin(), spec.customData.end());
            device->deviceLog = spec.deviceLog;
            devices_.push_back(device);
        }
        statuses_.reset(config->statuses);
        driverLog_ = config->driverLog;
        keptTexts_.clear();
        // Moved last, because the lines above still read through the local pointer.
        config_ = std::move(config);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vlsane: configuration not usable: %s\n", error.what());
        return StatusIoError;
    }
    thread_ = std::make_shared<DriverThread>();
    return StatusGood;
}

// Does nothing while a face is still started. Taking thread_ out under the lock makes the model
// count as stopped at once, so later posts are dropped; the lock is then let go because a task
// still running may need it.
void Model::stopIfUnused(Locked& locked) {
    if (driverFaceCount_ > 0 || backendFace_ || !thread_) return;
    std::shared_ptr<DriverThread> thread = std::move(thread_);
    locked.unlock();
    const bool fromDriverThread = thread->isCurrent();
    thread->stop();
    locked.relock();
    // A thread cannot join itself, so when a task of its own led here the object is kept until the
    // model is deleted.
    if (fromDriverThread) retiredThreads_.push_back(std::move(thread));
    locked.notifyAll();
}

bool Model::running() {
    auto locked = lock();
    return thread_ != nullptr;
}

int32_t Model::startDriverFace() {
    auto locked = lock();
    const int32_t status = ensureRunning(locked);
    if (status == StatusGood) ++driverFaceCount_;
    return status;
}

// Starts and stops are counted: after two starts the first stop only lowers the count to 1, and
// the second detaches the scanners. The count drops after the detaching, so this face keeps the
// driver's thread up until then.
void Model::stopDriverFace() {
    std::vector<std::shared_ptr<Scanner>> open;
    {
        auto locked = lock();
        if (driverFaceCount_ == 0) return;
        if (driverFaceCount_ == 1) open = scanners_;
    }
    for (const auto& scanner : open)
        scanner->detach();
    auto locked = lock();
    --driverFaceCount_;
    stopIfUnused(locked);
}

int32_t Model::startBackendFace(vlsane_event_callback callback, void* param) {
    // Set before the arrival events are queued below, so they find the callback.
    backendCallback_.set(callback, param);
    std::vector<std::shared_ptr<Device>> present;
    {
        auto locked = lock();
        const int32_t status = ensureRunning(locked);
        if (status != StatusGood) return status;
        backendFace_ = true;
        for (const auto& device : devices_)
            if (device->online) present.push_back(device);
    }
    for (const auto& device : present)
        postDeviceEvent(device, VLSANE_EVENT_DEVICE_ARRIVED);
    return StatusGood;
}

void Model::stopBackendFace() {
    backendCallback_.set(nullptr, nullptr);
    std::set<BackendHandle*> open;
    {
        auto locked = lock();
        if (!backendFace_) return;
        // Emptying the set under the lock makes this call the only owner of the handles: a
        // closeHandle that comes later finds nothing and returns false instead of deleting one
        // twice.
        open.swap(handles_);
    }
    for (BackendHandle* handle : open) {
        {
            auto locked = lock();
            --handle->device->backendOpenCount;
        }
        releaseDevice(*handle->device);
        delete handle;
    }
    auto locked = lock();
    backendFace_ = false;
    stopIfUnused(locked);
}

std::shared_ptr<Device> Model::deviceById(uint32_t deviceId) {
    auto locked = lock();
    for (const auto& device : devices_)
        if (device->spec.deviceId == deviceId) return device;
    return nullptr;
}

std::shared_ptr<Device> Model::deviceByName(const std::string& name) {
    auto locked = lock();
    for (const auto& device : devices_)
        if (device->spec.name == name) return device;
    return nullptr;
}

Model::DeviceOpen Model::openDevice(const std::shared_ptr<Device>& device) {
    if (!device) return DeviceOpen::NotThere;
    auto locked = lock();
    // Online and held under one lock: a device unplugged meanwhile is not held.
    if (!device->online) return DeviceOpen::NotThere;
    // Only the first open in this process asks the store for the device; a second one, from either
    // face, just raises holdCount from 1 to 2. Each open needs its own releaseDevice, and the last
    // one gives the descriptor back.
    if (device->holdCount == 0 && store_) {
        const int descriptor = store_->holdDevice(device->stateKey());
        if (descriptor == StateStore::DeviceHeldElsewhere) return DeviceOpen::HeldElsewhere;
        device->holdDescriptor = descriptor;
    }
    ++device->holdCount;
    return DeviceOpen::Opened;
}

void Model::releaseDevice(Device& device) {
    auto locked = lock();
    if (device.holdCount == 0) return;
    if (--device.holdCount > 0) return;
    StateStore::releaseDevice(device.holdDescriptor);
    device.holdDescriptor = -1;
}

DeviceState Model::state(const Device& device) {
    auto locked = lock();
    if (!store_) return device.initialState();
    return store_->read(device.stateKey(), device.initialState());
}

bool Model::updateState(const Device& device, const std::function<void(DeviceState&)>& change,
                        StateStore::Flush flush) {
    std::shared_ptr<StateStore> store;
    std::string key;
    DeviceState initial;
    {
        auto locked = lock();
        if (!store_) return false;
        // The copied pointer keeps this store alive even if a restart replaces store_ during the
        // update. Key and initial state are copied too, as device fields may be read only under
        // the lock.
        store = store_;
        key = device.stateKey();
        initial = device.initialState();
    }
    // The file work runs outside the model's lock: counting a fed sheet must not hold up the calls
    // that hand out the pages already scanned.
    std::lock_guard<std::mutex> stateLock(stateMutex_);
    return store->update(key, initial, change, flush);
}

void Model::syncState() {
    std::shared_ptr<StateStore> store;
    {
        auto locked = lock();
        store = store_;
    }
    if (store) store->sync();
}

int32_t Model::setOnline(const std::string& name, bool online) {
    std::shared_ptr<Device> device = deviceByName(name);
    if (!device) return StatusInvalid;
    std::vector<std::shared_ptr<Scanner>> open;
    {
        auto locked = lock();
        if (device->online == online) return StatusGood;
        device->online = online;
        if (!online) {
            // Lets work begun earlier notice a short absence: after off and on again `online` is
            // true as before, but departures is one higher.
            ++device->departures;
            open = scanners_;
        }
        locked.notifyAll();
    }
    // Told without the lock and before the event is queued, so scanners of the device hear of the
    // loss ahead of the backend's callback.
    for (const auto& scanner : open)
        if (scanner->device().get() == device.get()) scanner->deviceLost();
    postDeviceEvent(device, online ? VLSANE_EVENT_DEVICE_ARRIVED : VLSANE_EVENT_DEVICE_LEFT);
    return StatusGood;
}

std::string Model::driverLog() {
    auto locked = lock();
    return driverLog_;
}

void Model::clearDriverLog() {
    auto locked = lock();
    driverLog_.clear();
}

void Model::appendDriverLog(const std::string& line) {
    auto locked = lock();
    driverLog_ += line;
    // Cuts to half the limit, so that a full log is not shifted at every append. At 1,048,600
    // bytes, over the limit of 1,048,576, the first 524,312 go and the last 524,288 stay; the cut
    // may fall inside a line.
    if (driverLog_.size() > MaxDriverLogBytes) driverLog_.erase(0, driverLog_.size() - MaxDriverLogBytes / 2);
}

void Model::addScanner(const std::shared_ptr<Scanner>& scanner) {
    auto locked = lock();
    scanners_.push_back(scanner);
}

void Model::removeScanner(Scanner* scanner) {
    auto locked = lock();
    for (auto it = scanners_.begin(); it != scanners_.end(); ++it) {
        if (it->get() != scanner) continue;
        scanners_.erase(it);
        return;
    }
}

// A copy, so the caller can walk it without the lock while its pointers keep removed scanners
// alive.
std::vector<std::shared_ptr<Scanner>> Model::scanners() {
    auto locked = lock();
    return scanners_;
}

void Model::post(std::function<void()> task, int delayMs) {
    // The temporary view holds the lock until the task is queued. A caller that already has a view
    // must use the view's post instead, or it would deadlock.
    lock().post(std::move(task), delayMs);
}

void Model::Locked::post(std::function<void()> task, int delayMs) const {
    if (model_.thread_) model_.thread_->post(std::move(task), delayMs);
}

bool Model::onDriverThread() {
    auto locked = lock();
    return thread_ && thread_->isCurrent();
}

bool Model::waitIdle(int timeoutMs) {
    std::shared_ptr<DriverThread> thread;
    {
        auto locked = lock();
        thread = thread_;
    }
    // Waits without the lock, which the awaited tasks may need. A stopped model counts as idle.
    return !thread || thread->waitIdle(timeoutMs);
}

void Model::fireBackendEvent(int event, void* data) {
    backendCallback_.fire(intptr_t(0), event, data, intptr_t(0));
}

void Model::postDeviceEvent(const std::shared_ptr<Device>& device, int event) {
    // Name, model and open flag are read when the task runs, so the event tells the state at
    // delivery, not at posting.
    post([this, device, event] {
        std::string name;
        std::string model;
        int32_t opened = 0;
        {
            auto locked = lock();
            name = device->spec.name;
            model = device->spec.model;
            opened = device->backendOpenCount > 0 ? 1 : 0;
        }
        // The record points into the local strings, so its texts are valid only during the
        // callback, which runs without the lock.
        vlsane_device_record record{name.c_str(), "VORLA", model.c_str(), "sheetfed scanner", opened};
        fireBackendEvent(event, &record);
    });
}

// Takes no hold itself: the caller has opened the device with openDevice, and closeHandle gives
// that hold back.
BackendHandle* Model::openHandle(const std::shared_ptr<Device>& device) {
    auto locked = lock();
    auto* handle = new BackendHandle{device};
    handles_.insert(handle);
    ++device->backendOpenCount;
    return handle;
}

bool Model::closeHandle(BackendHandle* handle) {
    {
        auto locked = lock();
        // The set is asked before the pointer is followed, so an unknown or already closed handle
        // is refused without being touched.
        if (handles_.erase(handle) == 0) return false;
        --handle->device->backendOpenCount;
    }
    releaseDevice(*handle->device);
    delete handle;
    return true;
}

std::shared_ptr<Device> Model::handleDevice(BackendHandle* handle) {
    auto locked = lock();
    return handles_.count(handle) ? handle->device : nullptr;
}

TimingSpec Model::timing() {
    auto locked = lock();
    // Stopping leaves config_ in place, so the last loaded values are still returned; the defaults
    // come only before the first successful load.
    return config_ ? config_->timing : TimingSpec{};
}

std::string Model::driverVersion() {
    auto locked = lock();
    return config_ ? config_->driverVersion : std::string();
}

std::string Model::stateFolder() {
    auto locked = lock();
    return store_ ? store_->folder() : std::string();
}

} // namespace vlsane
