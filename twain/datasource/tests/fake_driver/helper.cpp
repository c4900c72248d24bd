// A library the fake driver depends on; it lies beside the driver, which has no search path for it.
extern "C" __attribute__((visibility("default"))) int vl_fake_driver_open_status() {
    return 0x113; // the device is held elsewhere
}
