// The info logger of the process: opened when the library is loaded, closed when it is unloaded.
#pragma once

#include "VLBase.h"

#include <cstdarg>
#include <mutex>

namespace vl::base {

class InfoLogger {
public:
    // Message area of a line: longer messages are cut to one byte less than this.
    static constexpr size_t kMessageBytes = 1024;

    constexpr InfoLogger() = default;

    // Called when the library is loaded and unloaded.
    void openAtLoad();
    void closeAtUnload();

    int write(unsigned int level, const char* format, va_list args);
    int disable();
    int enable();

private:
    struct Outputs {
        VLLog log = nullptr;
        VLConsole console = nullptr;
        unsigned int levelMask = 31;
        bool showTime = true;
        bool showId = false;
        bool showType = true;
    };

    static Outputs openOutputs();
    static void closeOutputs(Outputs& outputs);
    static const char* levelTag(unsigned int level);

    // Guards every field below: the enabled test, the writing of a line and the opening and closing
    // of the outputs all happen under it, so no line goes to a closed output.
    std::mutex lock_;
    bool present_ = false;
    bool enabled_ = false;
    Outputs outputs_;
};

// The logger of this process.
InfoLogger& infoLogger();

} // namespace vl::base
