// The data-source face: five exports, thin shims over the model.
#include <cstdio>
#include <cwchar>
#include <string>

#include "Model.h"
#include "Scanner.h"
#include "sane_driver.h"
#include "vl_export_guard.h"
#include "utf8.h"

namespace {

using vlsane::Model;

// The longest result, 0xFFFFFFFF, takes 10 characters and a terminator, so 16 are enough; 255
// gives 0xFF.
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// UTF-32 wide text to UTF-8; a value beyond Unicode becomes '?'.
std::string toUtf8(const wchar_t* text) {
    // Reads up to the terminating zero, so text must not be null; log_info checks that before
    // calling.
    std::string out;
    for (; *text; ++text) {
        if (!vl::appendUtf8(out, static_cast<char32_t>(static_cast<uint32_t>(*text)))) out += '?';
    }
    return out;
}

// Any exception, exhausted memory too, answers the export's own failure value.
template <class F>
int guarded(F&& body, int onFailure) noexcept {
    return vl::guardedExport(body, onFailure, onFailure);
}

} // namespace

extern "C" {

VLSANE_API int initialize(int) {
    return guarded(
        [] {
            const int32_t status = Model::instance().startDriverFace();
            Model::instance().journal().record("initialize() -> " + std::to_string(status));
            return static_cast<int>(status);
        },
        static_cast<int>(vlsane::StatusNoMemory));
}

// Opens the device and hands out a Scanner for it. lastTry only appears in the journal and does
// not change the outcome.
VLSANE_API int open_scanner(uint32_t deviceId, vlsane::ScannerInterface** out, bool lastTry) {
    return guarded(
        [&]() -> int {
            Model& model = Model::instance();
            // Each return in this body goes through answer, so a call that throws nothing leaves
            // one journal line with its status. It looks at *out when called, so *out must be
            // settled first.
            auto answer = [&](int status) {
                model.journal().record("open_scanner(device=" + hex(deviceId) +
                                       ", lastTry=" + (lastTry ? "true" : "false") + ") -> " +
                                       std::to_string(status) + (out && *out ? " with object" : ""));
                return status;
            };
            if (!out) return answer(vlsane::StatusInvalid);
            *out = nullptr;
            if (!model.running()) return answer(vlsane::StatusNotReady);
            // A status configured as open_scanner replaces the whole call, and no device is
            // opened. One configured as open_scanner+object lets the open go ahead and changes
            // only the status returned beside the object. The second is asked for only when the
            // first is absent.
            const std::optional<int32_t> configured = model.statuses().take("open_scanner");
            const std::optional<int32_t> withObject =
                configured ? std::nullopt : model.statuses().take("open_scanner+object");
            if (configured) return answer(*configured);
            std::shared_ptr<vlsane::Device> device = model.deviceById(deviceId);
            switch (model.openDevice(device)) {
            case Model::DeviceOpen::NotThere:
                return answer(vlsane::StatusNotReady);
            case Model::DeviceOpen::HeldElsewhere:
                return answer(vlsane::StatusDeviceBusy);
            case Model::DeviceOpen::Opened:
                break;
            }
            auto scanner = std::make_shared<vlsane::Scanner>(model, device);
            // The caller receives a bare pointer that does not keep the scanner alive, so the
            // shared pointer is given to the model before *out is set.
            model.addScanner(scanner);
            *out = scanner.get();
            return answer(withObject ? *withObject : vlsane::StatusGood);
        },
        static_cast<int>(vlsane::StatusNoMemory));
}

// An unknown id, an offline device and an exception all answer 0. Unlike its neighbours, this
// export writes nothing to the journal.
VLSANE_API int is_scanner_online(uint32_t deviceId) {
    return guarded(
        [&] {
            Model& model = Model::instance();
            std::shared_ptr<vlsane::Device> device = model.deviceById(deviceId);
            const auto locked = model.lock();
            return device && device->online ? 1 : 0;
        },
        0);
}

VLSANE_API void uninitialize(int) {
    guarded(
        [] {
            // Recorded before the stop, so the entry precedes whatever stopping the driver does.
            Model::instance().journal().record("uninitialize()");
            Model::instance().stopDriverFace();
            return 0;
        },
        0);
}

VLSANE_API void log_info(const wchar_t* text, int level) {
    if (!text) return;
    guarded(
        [&] {
            const std::string line = toUtf8(text);
            // The text goes to two places in different forms: level 2 with the text ready is
            // logged as [2] ready, while the journal entry names the level and puts the text in
            // quotes.
            Model::instance().appendDriverLog("[" + std::to_string(level) + "] " + line);
            Model::instance().journal().record("log_info(level=" + std::to_string(level) + ", text=\"" +
                                               line + "\")");
            return 0;
        },
        0);
}

} // extern "C"
