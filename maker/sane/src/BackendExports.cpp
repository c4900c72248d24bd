// The maintenance tool's face: six backend functions, thin shims over the model.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "DeviceOptions.h"
#include "Model.h"
#include "OptionTable.h"
#include "SettingsWindow.h"
#include "sane_backend.h"
#include "vl_export_guard.h"

namespace {

using vlsane::Device;
using vlsane::Model;

// Firmware files are searched for their marker within this many leading bytes.
constexpr size_t FirmwareMarkerWindow = 64 * 1024;
constexpr size_t FirmwareNumberLength = 10;

// The result is used both in the journal and as the key under which configured statuses are looked
// up, so its form, "0x" and capital digits without leading zeros, matters to both. The longest,
// "0xFFFFFFFF", takes 11 bytes with its zero.
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

bool isFirmwareNumber(const std::string& text) {
    if (text.size() != FirmwareNumberLength) return false;
    for (char c : text)
        if (!isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// The firmware number a firmware file carries: its marker, else its name when that is one.
std::string firmwareNumberOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string head(FirmwareMarkerWindow, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the window is cut to what was read, so that the zero padding is not
    // searched.
    head.resize(static_cast<size_t>(in.gcount()));
    const std::string marker = VLSANE_FIRMWARE_MARKER;
    const size_t at = head.find(marker);
    if (at != std::string::npos) {
        // A number cut off by the end of the file or of the window comes out short and fails the
        // length check.
        const std::string number = head.substr(at + marker.size(), FirmwareNumberLength);
        // A marker settles it: with a malformed number behind it the result is empty, and the
        // file's name is not tried.
        return isFirmwareNumber(number) ? number : std::string();
    }
    std::string stem =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // Cut at the first dot, so "/tmp/AB12345678.v2.bin" gives "AB12345678", ten letters and
    // digits, which counts as a number.
    stem = stem.substr(0, stem.find('.'));
    return isFirmwareNumber(stem) ? stem : std::string();
}

// Without a length the caller has to provide room for four bytes. Missing data is invalid here and
// not a question for the size, unlike in writeText, and a successful call leaves the length as it
// was.
int writeInt(void* data, unsigned* length, int32_t value) {
    if (!data) return VLSANE_STATUS_INVALID;
    if (length && *length < sizeof(int32_t)) {
        *length = sizeof(int32_t);
        return VLSANE_STATUS_BUFFER_TOO_SMALL;
    }
    // Copied bytewise, as the caller's buffer need not be aligned for an int32_t.
    std::memcpy(data, &value, sizeof(value));
    return VLSANE_STATUS_GOOD;
}

// Leaves value untouched when it fails. A null length means that the caller vouches for the four
// bytes.
int readInt(const void* data, const unsigned* length, int32_t& value) {
    if (!data || (length && *length < sizeof(int32_t))) return VLSANE_STATUS_INVALID;
    std::memcpy(&value, data, sizeof(value));
    return VLSANE_STATUS_GOOD;
}

// Two-step text answer: the needed length (with the zero) when the buffer is missing or small.
int writeText(const std::string& text, void* data, unsigned* length) {
    if (!length) return VLSANE_STATUS_INVALID;
    // A text of 8 characters needs 9 bytes: a first call without a buffer gets 9 and "too small",
    // and a second one with at least 9 gets the text, with 9 as the length written.
    const unsigned needed = static_cast<unsigned>(text.size() + 1);
    if (!data || *length < needed) {
        *length = needed;
        return VLSANE_STATUS_BUFFER_TOO_SMALL;
    }
    std::memcpy(data, text.c_str(), needed);
    *length = needed;
    return VLSANE_STATUS_GOOD;
}

// The device's departures so far, or nothing when it is not there now: work in the device counts
// from it and fails once the device has left meanwhile (unplugged, even if plugged in again).
std::optional<uint64_t> departuresIfThere(Model& model, const Device& device) {
    // Presence and count are read under one lock, so that the count belongs to the moment the
    // device was seen to be there.
    const auto locked = model.lock();
    if (!device.online) return std::nullopt;
    return device.departures;
}

bool leftSince(Model& model, const Device& device, uint64_t departures) {
    const auto locked = model.lock();
    return device.departures != departures;
}

// The flat-field correction's progress texts in the language the driver's windows use: the host's
// TWAIN language, else its language library's code page, else the locale.
std::vector<std::string> correctionTextsOf(Model& model, const Device& device) {
    int32_t hostLanguage = -1;
    {
        // Held only to copy the field; the language is chosen after the lock is given back.
        const auto locked = model.lock();
        hostLanguage = device.hostLanguage;
    }
    return device.spec.correctionTextsFor(vlsane::SettingsWindow::chooseLanguage(hostLanguage));
}

// The flat-field correction in the device: its progress texts one step apart, then its end text; a
// device that leaves meanwhile ends it at the next step with VLSANE_TEXT_DEVICE_LEFT instead, and
// nothing more is told. IO error when the device is not there.
int startCorrection(Model& model, Device& device) {
    const std::optional<uint64_t> departures = departuresIfThere(model, device);
    if (!departures) return VLSANE_STATUS_IO_ERROR;
    const std::vector<std::string> progress = correctionTextsOf(model, device);
    const int stepMs = model.timing().correctionStepMs;
    // Read and written only by the steps, which run one after another on the driver's thread.
    const auto ended = std::make_shared<bool>(false);
    // The steps run after this function has returned. They hold the model by reference and the
    // device by plain pointer, so both have to outlive the last delay.
    Device* target = &device;
    // Makes one step for the driver's thread. Each step carries its own copy of the text and the
    // departure count of the start, and shares the ended flag with the others.
    const auto step = [&model, target, ended, since = *departures](int event, std::string text) {
        return [&model, target, ended, since, event, text] {
            // Steps already posted cannot be taken back here, so those after a departure still run
            // and return without telling anything.
            if (*ended) return;
            // leftSince takes and releases the lock itself, so this function holds none while the
            // host's callback runs.
            if (leftSince(model, *target, since)) {
                *ended = true;
                model.fireBackendEvent(VLSANE_EVENT_SCAN_FINISHED,
                                       const_cast<char*>(VLSANE_TEXT_DEVICE_LEFT));
                return;
            }
            // A progress text points into this step's own copy and is valid only during the
            // callback; a host that wants to keep it has to copy it.
            if (event == VLSANE_EVENT_SCAN_FINISHED) *ended = true;
            // The end text is a constant of the header: it stays valid after the callback.
            model.fireBackendEvent(event, event == VLSANE_EVENT_SCAN_FINISHED
                                              ? const_cast<char*>(VLSANE_TEXT_FLAT_CORRECTION_DONE)
                                              : const_cast<char*>(text.c_str()));
        };
    };
    int delay = 0;
    // With three texts and a step of 100 ms the texts come after 100, 200 and 300 ms and the end
    // after 400. Without texts the end comes after one step.
    for (const std::string& text : progress) {
        delay += stepMs;
        model.post(step(VLSANE_EVENT_STATUS_TEXT, text), delay);
    }
    model.post(step(VLSANE_EVENT_SCAN_FINISHED, {}), delay + stepMs);
    return VLSANE_STATUS_GOOD;
}

// Blocks while the firmware is written; a device that leaves meanwhile keeps its firmware and the
// write fails.
int upgradeFirmware(Model& model, Device& device, const char* path) {
    if (!device.supports("firmwareUpgrade")) return VLSANE_STATUS_UNSUPPORTED;
    if (!path) return VLSANE_STATUS_INVALID;
    // The file is read before the device is looked at, so a file without a number fails with the
    // same IO error whether the device is there or not.
    const std::string number = firmwareNumberOf(path);
    if (number.empty()) return VLSANE_STATUS_IO_ERROR;
    const std::chrono::milliseconds writing(model.timing().firmwareWriteMs);
    {
        // The check, the count and the wait share this lock, so no departure can slip in between
        // them unnoticed.
        auto locked = model.lock();
        if (!device.online) return VLSANE_STATUS_IO_ERROR;
        const uint64_t departures = device.departures;
        // A true result means that the count changed during the wait; running out the time is the
        // good case, a finished write.
        if (locked.waitFor(writing, [&] { return device.departures != departures; }))
            return VLSANE_STATUS_IO_ERROR;
    }
    // Reached with the lock given back. The new number is stored only now, so a write broken off
    // leaves the old one in place.
    return model.updateState(device, [&](vlsane::DeviceState& state) { state.firmware = number; })
               ? VLSANE_STATUS_GOOD
               : VLSANE_STATUS_IO_ERROR;
}

int ioControl(Model& model, Device& device, unsigned code, void* data, unsigned* length) {
    // A copy made once at the start: the counts, the firmware number and the distortion below are
    // answered from it, without holding the lock.
    const vlsane::DeviceState state = model.state(device);
    int32_t number = 0;
    switch (code) {
    case VLSANE_IO_CTRL_CLEAR_ROLLER_COUNT:
        // Codes that depend on a feature ask supports before they look at the arguments, so a
        // device without it answers "unsupported" even to a malformed call.
        if (!device.supports("rollerCount")) return VLSANE_STATUS_UNSUPPORTED;
        return model.updateState(device, [](vlsane::DeviceState& s) { s.rollerCount = 0; })
                   ? VLSANE_STATUS_GOOD
                   : VLSANE_STATUS_IO_ERROR;
    case VLSANE_IO_CTRL_UPGRADE_FIRMWARE:
        return upgradeFirmware(model, device, static_cast<const char*>(data));
    case VLSANE_IO_CTRL_GET_SCAN_COUNT:
        return device.supports("scanCount") ? writeInt(data, length, state.scanCount)
                                            : VLSANE_STATUS_UNSUPPORTED;
    case VLSANE_IO_CTRL_GET_ROLLER_COUNT:
        return device.supports("rollerCount") ? writeInt(data, length, state.rollerCount)
                                              : VLSANE_STATUS_UNSUPPORTED;
    case VLSANE_IO_CTRL_GET_SPEED_MODE:
        return device.supports("speedMode") ? writeInt(data, length, device.spec.speedMode)
                                            : VLSANE_STATUS_UNSUPPORTED;
    case VLSANE_IO_CTRL_GET_DEVICE_ID:
        return device.supports("deviceId")
                   ? writeInt(data, length, static_cast<int32_t>(device.spec.deviceIdRecord))
                   : VLSANE_STATUS_UNSUPPORTED;
    case VLSANE_IO_CTRL_GET_SERIAL_NUMBER:
        return device.supports("serialNumber") ? writeText(device.spec.serial, data, length)
                                               : VLSANE_STATUS_UNSUPPORTED;
    case VLSANE_IO_CTRL_GET_FIRMWARE_NUMBER:
        return device.supports("firmwareNumber") ? writeText(state.firmware, data, length)
                                                 : VLSANE_STATUS_UNSUPPORTED;
    case VLSANE_IO_CTRL_START_FLAT_CORRECTION:
        if (!device.supports("flatCorrection")) return VLSANE_STATUS_UNSUPPORTED;
        if (readInt(data, length, number) != VLSANE_STATUS_GOOD) return VLSANE_STATUS_INVALID;
        return startCorrection(model, device);
    case VLSANE_IO_CTRL_START_TEST_SCAN: {
        if (!device.supports("distortion")) return VLSANE_STATUS_UNSUPPORTED;
        {
            const auto locked = model.lock();
            // Cleared at once, so that asking for the distortion result during a new test scan
            // fails instead of returning on the strength of an earlier one.
            device.testScanDone = false;
        }
        Device* target = &device;
        model.post(
            [&model, target] {
                {
                    const auto locked = model.lock();
                    // Set before the event is fired and with the lock released again, so a host
                    // that asks for the result from its callback gets it.
                    target->testScanDone = true;
                }
                model.fireBackendEvent(VLSANE_EVENT_SCAN_FINISHED,
                                       const_cast<char*>(VLSANE_TEXT_TEST_SCAN_DONE));
            },
            model.timing().correctionStepMs);
        return VLSANE_STATUS_GOOD;
    }
    case VLSANE_IO_CTRL_GET_DISTORTION_RESULT: {
        if (!device.supports("distortion")) return VLSANE_STATUS_UNSUPPORTED;
        if (!data) return VLSANE_STATUS_INVALID;
        const auto locked = model.lock();
        // No test scan has finished since the last start, or none was started.
        if (!device.testScanDone) return VLSANE_STATUS_IO_ERROR;
        std::memcpy(data, device.spec.distortionResult, sizeof device.spec.distortionResult);
        return VLSANE_STATUS_GOOD;
    }
    case VLSANE_IO_CTRL_SET_DISTORTION: {
        if (!device.supports("distortion")) return VLSANE_STATUS_UNSUPPORTED;
        float value = 0;
        if (!data || (length && *length < sizeof value)) return VLSANE_STATUS_INVALID;
        std::memcpy(&value, data, sizeof value);
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too. The limits themselves, 0 and 10, are refused as well.
        if (!(value > 0.0f && value < 10.0f)) return VLSANE_STATUS_INVALID;
        return model.updateState(device, [value](vlsane::DeviceState& s) { s.distortion = value; })
                   ? VLSANE_STATUS_GOOD
                   : VLSANE_STATUS_IO_ERROR;
    }
    case VLSANE_IO_CTRL_GET_DISTORTION:
        if (!device.supports("distortion")) return VLSANE_STATUS_UNSUPPORTED;
        if (!data || (length && *length < sizeof(float))) return VLSANE_STATUS_INVALID;
        std::memcpy(data, &state.distortion, sizeof(float));
        return VLSANE_STATUS_GOOD;
    case VLSANE_IO_CTRL_SET_COLOR_MODE: {
        if (!data || !length) return VLSANE_STATUS_INVALID;
        // The text may come without a closing zero: strnlen stops at the given length. A length of
        // 0 gives an empty text.
        const std::string text(static_cast<const char*>(data),
                               strnlen(static_cast<const char*>(data), *length));
        // Only an exact match is taken, so other case or added blanks are refused.
        if (text != VLSANE_TEXT_COLOR_MODE_COLOR && text != VLSANE_TEXT_COLOR_MODE_GRAY)
            return VLSANE_STATUS_INVALID;
        const auto locked = model.lock();
        device.colorModeText = text;
        return VLSANE_STATUS_GOOD;
    }
    case VLSANE_IO_CTRL_SET_RESOLUTION: {
        // Both limits are allowed: 50 and 1200 pass, 49 and 1201 do not. The value goes straight
        // into the device's field and not through updateState.
        if (readInt(data, length, number) != VLSANE_STATUS_GOOD || number < 50 || number > 1200)
            return VLSANE_STATUS_INVALID;
        const auto locked = model.lock();
        device.scanResolution = number;
        return VLSANE_STATUS_GOOD;
    }
    default:
        return VLSANE_STATUS_UNSUPPORTED;
    }
}

int controlOption(Model& model, Device& device, int option, int action, void* value) {
    if (action != VLSANE_ACTION_GET_VALUE && action != VLSANE_ACTION_SET_VALUE) return VLSANE_STATUS_INVALID;
    if (!value) return VLSANE_STATUS_INVALID;
    vlsane::DeviceOptions fromDevice(model, device);
    // The read also decides whose option it is, so it is made before a write too. An option
    // answered here does not reach the device's table below.
    if (std::optional<vlsane::OptionSpec> answered = fromDevice.read(option)) {
        if (action == VLSANE_ACTION_SET_VALUE) return fromDevice.write(option, value);
        return vlsane::readForBackend(*answered, value);
    }
    // Held until the return, because spec points into the device's own table, which is read or
    // written through it.
    const auto locked = model.lock();
    vlsane::OptionSpec* spec = device.option(option);
    if (!spec) return VLSANE_STATUS_UNSUPPORTED;
    if (action == VLSANE_ACTION_SET_VALUE) return vlsane::writeFromBackend(*spec, value);
    return vlsane::readForBackend(*spec, value);
}

// Any exception, exhausted memory too, answers an input/output error.
template <class F>
int guarded(F&& body) noexcept {
    return vl::guardedExport(body, VLSANE_STATUS_IO_ERROR, VLSANE_STATUS_IO_ERROR);
}

} // namespace

extern "C" {

VLSANE_API int sane_vlsane_init_ex(int* version, vlsane_event_callback callback, void* param) {
    return guarded([&] {
        // Filled in before the start is tried, so the caller has it even when the status is a
        // failure.
        if (version) *version = 1 << 24;
        const int status = Model::instance().startBackendFace(callback, param);
        Model::instance().journal().record("sane_vlsane_init_ex() -> " + std::to_string(status));
        return status;
    });
}

VLSANE_API int sane_vlsane_open(const char* name, vlsane_handle* handle) {
    return guarded([&] {
        Model& model = Model::instance();
        // A std::string must not be built from null, so a missing name is looked up as the empty
        // one.
        const std::string deviceName = name ? name : "";
        // Every return below goes through this, so that each outcome gets its journal entry.
        auto answer = [&](int status) {
            model.journal().record("sane_vlsane_open(name=\"" + deviceName + "\") -> " +
                                   std::to_string(status));
            return status;
        };
        if (!handle) return answer(VLSANE_STATUS_INVALID);
        *handle = nullptr;
        // A configured status is answered before the device is looked up: the device stays
        // unopened and the caller's handle null.
        if (std::optional<int32_t> configured = model.statuses().take("sane_vlsane_open"))
            return answer(*configured);
        std::shared_ptr<Device> device = model.deviceByName(deviceName);
        // The device is claimed first, and a handle is made only once that worked, so a refused
        // open leaves no handle behind.
        switch (model.openDevice(device)) {
        case Model::DeviceOpen::NotThere:
            return answer(VLSANE_STATUS_INVALID);
        case Model::DeviceOpen::HeldElsewhere:
            return answer(VLSANE_STATUS_OPENED_BY_OTHER);
        case Model::DeviceOpen::Opened:
            break;
        }
        *handle = reinterpret_cast<vlsane_handle>(model.openHandle(device));
        return answer(VLSANE_STATUS_GOOD);
    });
}

VLSANE_API int sane_vlsane_control_option(vlsane_handle handle, int option, int action, void* value,
                                          int* info) {
    return guarded([&] {
        Model& model = Model::instance();
        if (info) *info = 0;
        // The shared pointer keeps the device alive for the whole call, even if its handle is
        // closed meanwhile.
        std::shared_ptr<Device> device = model.handleDevice(reinterpret_cast<vlsane::BackendHandle*>(handle));
        // The answer for a handle that yields no device, unless a status was configured for this
        // option.
        int status = VLSANE_STATUS_INVALID;
        // A configured status comes first and replaces the call: the option is neither read nor
        // written, and value stays as the caller left it.
        if (std::optional<int32_t> configured =
                model.statuses().take("sane_vlsane_control_option", hex(option)))
            status = *configured;
        else if (device)
            status = controlOption(model, *device, option, action, value);
        model.journal().record("sane_vlsane_control_option(option=" + hex(static_cast<uint32_t>(option)) +
                               ", action=" + std::to_string(action) + ") -> " + std::to_string(status));
        return status;
    });
}

VLSANE_API int sane_vlsane_io_control(vlsane_handle handle, unsigned code, void* data, unsigned* length) {
    return guarded([&] {
        Model& model = Model::instance();
        std::shared_ptr<Device> device = model.handleDevice(reinterpret_cast<vlsane::BackendHandle*>(handle));
        // Saved because the call can overwrite it. The journal gives both: asking for an
        // 8-character serial number with a length of 4 records "length=4" and, after the status,
        // "length 9".
        const unsigned lengthBefore = length ? *length : 0;
        int status = VLSANE_STATUS_INVALID;
        // Looked up by function and code, in the form hex gives; a hit leaves data and length
        // untouched.
        if (std::optional<int32_t> configured = model.statuses().take("sane_vlsane_io_control", hex(code)))
            status = *configured;
        else if (device)
            status = ioControl(model, *device, code, data, length);
        model.journal().record(
            "sane_vlsane_io_control(code=" + hex(code) + ", data=" + (data ? "set" : "null") +
            ", length=" + (length ? std::to_string(lengthBefore) : std::string("null")) + ") -> " +
            std::to_string(status) + (length ? " length " + std::to_string(*length) : std::string()));
        return status;
    });
}

VLSANE_API void sane_vlsane_close(vlsane_handle handle) {
    guarded([&] {
        // A handle that is not open changes only the journal entry, as the caller gets no status
        // from this function.
        const bool closed = Model::instance().closeHandle(reinterpret_cast<vlsane::BackendHandle*>(handle));
        Model::instance().journal().record(std::string("sane_vlsane_close()") +
                                           (closed ? "" : " -> not open"));
        // guarded needs a status from its body; it is dropped here.
        return 0;
    });
}

VLSANE_API void sane_vlsane_exit(void) {
    guarded([] {
        // Recorded before the stop, so the entry is there even if stopping throws.
        Model::instance().journal().record("sane_vlsane_exit()");
        Model::instance().stopBackendFace();
        return 0;
    });
}

} // extern "C"
