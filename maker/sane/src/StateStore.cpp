/*
 * Keeps the state of devices in one JSON file, an object with an entry for each device key. An
 * update locks, reads the whole file, changes one entry and replaces the file, so updates by
 * several processes follow one another instead of losing changes. When flushing is put off,
 * `unsynced_` remembers that a later sync() has work to do. Holding a device is separate from
 * this: it is a lock on a file of its own, which lasts as long as the descriptor handed out.
 */
#include "StateStore.h"

#include "atomic_file.h"
#include "c_free.h"

#include <cjson/cJSON.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace vlsane {
namespace {

using JsonPtr = vl::CPtr<cJSON, cJSON_Delete>;

// Closes a descriptor (and so drops its lock) when it goes out of scope.
class FileLock {
public:
    // Waits here until another holder lets go.
    explicit FileLock(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

// Makes the parents first: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the leading slash,
// and mkdir leaves a folder that exists as it is.
void makeFolders(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at == folder.size() || folder[at] == '/') ::mkdir(folder.substr(0, at).c_str(), 0700);
    }
}

// Replacing the slash keeps the lock file inside the folder: "a/b:1" becomes "a_b_1".
std::string fileName(const std::string& key) {
    std::string safe;
    for (char c : key)
        safe += (isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return safe;
}

// A file that is absent, empty, not JSON or not an object is read as an empty object, so callers
// can look up and add entries without a case for the first run.
JsonPtr readState(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    JsonPtr root(cJSON_Parse(text.str().c_str()));
    if (!root || !cJSON_IsObject(root.get())) root.reset(cJSON_CreateObject());
    return root;
}

// Each field falls back to `initial` by itself when it is absent or of the wrong type; an absent
// entry gives `initial` whole.
DeviceState fromJson(const cJSON* entry, const DeviceState& initial) {
    DeviceState state = initial;
    if (!cJSON_IsObject(entry)) return state;
    const cJSON* firmware = cJSON_GetObjectItemCaseSensitive(entry, "firmware");
    if (cJSON_IsString(firmware)) state.firmware = firmware->valuestring;
    const cJSON* value = cJSON_GetObjectItemCaseSensitive(entry, "rollerCount");
    if (cJSON_IsNumber(value)) state.rollerCount = value->valueint;
    value = cJSON_GetObjectItemCaseSensitive(entry, "scanCount");
    if (cJSON_IsNumber(value)) state.scanCount = value->valueint;
    value = cJSON_GetObjectItemCaseSensitive(entry, "distortion");
    if (cJSON_IsNumber(value)) state.distortion = static_cast<float>(value->valuedouble);
    return state;
}

// The caller owns the result until it is added to a parent object.
cJSON* toJson(const DeviceState& state) {
    cJSON* entry = cJSON_CreateObject();
    cJSON_AddStringToObject(entry, "firmware", state.firmware.c_str());
    cJSON_AddNumberToObject(entry, "rollerCount", state.rollerCount);
    cJSON_AddNumberToObject(entry, "scanCount", state.scanCount);
    cJSON_AddNumberToObject(entry, "distortion", state.distortion);
    return entry;
}

} // namespace

StateStore::StateStore(std::string folder) : folder_(std::move(folder)) {
    while (folder_.size() > 1 && folder_.back() == '/')
        folder_.pop_back();
    makeFolders(folder_);
}

DeviceState StateStore::read(const std::string& key, const DeviceState& initial) const {
    JsonPtr root = readState(folder_ + "/state.json");
    return fromJson(cJSON_GetObjectItemCaseSensitive(root.get(), key.c_str()), initial);
}

// `change` runs with the lock held, so it must not call update() for the same folder: that would
// open the lock file anew and wait for itself forever.
bool StateStore::update(const std::string& key, const DeviceState& initial,
                        const std::function<void(DeviceState&)>& change, Flush flush) {
    // The lock has its own file because state.json is replaced by a rename, and a lock on the old
    // file would not stop someone who opens the new one.
    FileLock lock(folder_ + "/state.lock");
    const std::string path = folder_ + "/state.json";
    JsonPtr root = readState(path);
    DeviceState state = fromJson(cJSON_GetObjectItemCaseSensitive(root.get(), key.c_str()), initial);
    change(state);
    // cJSON adds without looking for an equal key, so the old entry would stay and be found first.
    cJSON_DeleteItemFromObjectCaseSensitive(root.get(), key.c_str());
    cJSON_AddItemToObject(root.get(), key.c_str(), toJson(state));
    const vl::CPtr<char, cJSON_free> text(cJSON_Print(root.get()));
    if (!text) return false;
    if (flush == Flush::Now) return writeFileAtomically(path, std::string(text.get()) + "\n");
    // Marked before the rename, so a sync() that runs meanwhile cannot miss this file.
    unsynced_.store(true);
    vl::AtomicFile::Options options;
    options.sync = false;
    return vl::replaceFileAtomically(path, std::string(text.get()) + "\n", options);
}

bool StateStore::sync() {
    // The mark is cleared before syncing, not after, so an update that comes in meanwhile sets it
    // again for the next call.
    if (!unsynced_.exchange(false)) return true;
    // The file for its bytes, the folder for the rename that gave it its name.
    const bool synced =
        vl::AtomicFile::syncByName(folder_ + "/state.json") && vl::AtomicFile::syncByName(folder_);
    // Keeps the work for another try.
    if (!synced) unsynced_.store(true);
    return synced;
}

// Does not wait: a device in use is reported at once. The kernel drops the lock when the process
// ends, so a crash leaves no device held.
int StateStore::holdDevice(const std::string& key) const {
    const std::string path = folder_ + "/" + fileName(key) + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return DeviceHeldElsewhere;
    }
    return fd;
}

// The lock file stays on disk. If it were removed, one process could hold the old file and another
// a new one of the same name.
void StateStore::releaseDevice(int descriptor) {
    if (descriptor >= 0) ::close(descriptor);
}

bool writeFileAtomically(const std::string& path, const std::string& text) {
    return vl::replaceFileAtomically(path, text);
}

} // namespace vlsane
