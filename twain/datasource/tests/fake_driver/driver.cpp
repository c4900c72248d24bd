// A driver library that loads only when its folder is searched for its dependency. It binds but
// never opens a scanner, and has no log_info.
#include <cstdint>

extern "C" int vl_fake_driver_open_status();

#define FAKE_DRIVER_API extern "C" __attribute__((visibility("default")))

FAKE_DRIVER_API int initialize(int) {
    return 0;
}
FAKE_DRIVER_API int open_scanner(std::uint32_t, void** out, bool) {
    if (out) *out = nullptr;
    return vl_fake_driver_open_status();
}
FAKE_DRIVER_API int is_scanner_online(std::uint32_t) {
    return 0;
}
FAKE_DRIVER_API void uninitialize(int) {}
