// The simulated scanner's configuration reader: the input is the configuration file. Whatever it
// holds, the reader answers a configuration or its documented error, std::runtime_error.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Config.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = vlfuzz::writeScratchFile("vlsane.json", data, size);
    try {
        const vlsane::Config config = vlsane::loadConfig(path);
        std::size_t options = 0;
        for (const vlsane::DeviceSpec& device : config.devices)
            options += device.options.size();
        (void)options;
    } catch (const std::runtime_error&) {
        // A refused configuration; anything else escaping is a finding.
    }
    return 0;
}
