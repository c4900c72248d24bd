// Test-only hooks (sane_testing.h).
#include <string>

#include "Model.h"
#include "Raster.h"
#include "Scanner.h"
#include "sane_testing.h"
#include "vl_export_guard.h"

namespace {

using vlsane::Model;

// Any exception, exhausted memory too, answers an input/output error.
template <class F>
int guarded(F&& body) noexcept {
    return vl::guardedExport(body, vlsane::StatusIoError, vlsane::StatusIoError);
}

} // namespace

extern "C" {

VLSANE_API int vlsane_test_plug(const char* deviceName) {
    return guarded([&] {
        if (!deviceName) return static_cast<int>(vlsane::StatusInvalid);
        // The order of the checks matters: a null name is refused first, then a model that is not
        // running, so setOnline is reached only with a name and a running model.
        if (!Model::instance().running()) return static_cast<int>(vlsane::StatusUnsupported);
        return static_cast<int>(Model::instance().setOnline(deviceName, true));
    });
}

VLSANE_API int vlsane_test_unplug(const char* deviceName) {
    return guarded([&] {
        if (!deviceName) return static_cast<int>(vlsane::StatusInvalid);
        if (!Model::instance().running()) return static_cast<int>(vlsane::StatusUnsupported);
        return static_cast<int>(Model::instance().setOnline(deviceName, false));
    });
}

VLSANE_API int vlsane_test_set_status(const char* operation, int status, int count) {
    return guarded([&] {
        // A count of 0 is accepted and queues nothing. Unlike the plug calls, this one does not
        // ask whether the model runs.
        if (!operation || count < 0) return static_cast<int>(vlsane::StatusInvalid);
        Model::instance().statuses().add(operation, status, count);
        return 0;
    });
}

VLSANE_API int vlsane_test_fire_event(int face, int event, const char* text) {
    return guarded([&] {
        Model& model = Model::instance();
        if (!model.running()) return static_cast<int>(vlsane::StatusUnsupported);
        if (face == 0) {
            // Each task takes its own copy of the loop's scanner and the event, because it may run
            // after this call has returned.
            for (const auto& scanner : model.scanners())
                model.post([scanner, event] { scanner->fire(event); });
            return 0;
        }
        if (face != 1) return static_cast<int>(vlsane::StatusInvalid);
        if (event == VLSANE_EVENT_DEVICE_ARRIVED || event == VLSANE_EVENT_DEVICE_LEFT) {
            // Device events need a device, not a text: the first one found among the scanners is
            // taken, and only when there is none does the text name it.
            std::shared_ptr<vlsane::Device> first;
            for (const auto& scanner : model.scanners())
                first = first ? first : scanner->device();
            if (!first && text) first = model.deviceByName(text);
            if (!first) return static_cast<int>(vlsane::StatusInvalid);
            model.postDeviceEvent(first, event);
            return 0;
        }
        // The posted task may run after the caller's string is gone, so it gets the pointer from
        // keptTexts(); a null text becomes an empty one.
        const char* kept = model.keptTexts().keep(text ? text : "");
        model.post([&model, kept, event] { model.fireBackendEvent(event, const_cast<char*>(kept)); });
        return 0;
    });
}

VLSANE_API int vlsane_test_wait_idle(int timeoutMs) {
    return guarded([&] { return Model::instance().waitIdle(timeoutMs) ? 0 : 8; });
}

VLSANE_API size_t vlsane_test_journal(char* buffer, size_t size) {
    try {
        // The full length is answered whatever fits: ten characters into a buffer of 4 copy three
        // and a terminator, and answer 10. A null buffer just measures. A size has no room for a
        // status, so an exception answers 0.
        const std::string text = Model::instance().journal().text();
        if (buffer && size > 0) {
            const size_t copied = text.size() < size ? text.size() : size - 1;
            text.copy(buffer, copied);
            buffer[copied] = '\0';
        }
        return text.size();
    } catch (...) {
        return 0;
    }
}

VLSANE_API void vlsane_test_clear_journal(void) {
    guarded([] {
        Model::instance().journal().clear();
        return 0;
    });
}

VLSANE_API int vlsane_test_read_page_mark(const uint8_t* bmp, size_t length, int* page, int* side) {
    return guarded([&] {
        vlsane::Raster raster;
        // The mark is read into locals first, so a failed decoding or a missing mark leaves the
        // caller's page and side untouched.
        int foundPage = 0;
        int foundSide = 0;
        if (!page || !side || !vlsane::decodeBmp(bmp, length, raster) ||
            !vlsane::readPageMark(raster, foundPage, foundSide))
            return static_cast<int>(vlsane::StatusInvalid);
        *page = foundPage;
        *side = foundSide;
        return 0;
    });
}

} // extern "C"
