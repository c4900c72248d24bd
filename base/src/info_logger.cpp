/*
 * Writes levelled, printf-style lines to a log file named after the day and to a console, as
 * config.ini chooses. One static logger holds the outputs and takes lines between openAtLoad() and
 * closeAtUnload(), while disable() and enable() close and reopen the outputs in between. write()
 * formats the message first, then takes the lock to test the state, build the line and hand it to
 * the open outputs. Outputs are opened without the lock, because the folder calls can log back
 * into write() and the mutex is not recursive.
 */
#include "info_logger.h"

#include "crash_handler.h"
#include "program_folders.h"
#include "service_support.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <sys/time.h>
#include <unistd.h>

namespace vl::base {
namespace {

InfoLogger theLogger; // constant-initialised: usable before any constructor of the library runs

struct LevelTag {
    unsigned int level;
    const char* tag;
};

constexpr LevelTag kLevelTags[] = {
    {VLBASE_INFOTYPE_FATAL, "FAT"}, {VLBASE_INFOTYPE_ERROR, "ERR"}, {VLBASE_INFOTYPE_WARNING, "WAR"},
    {VLBASE_INFOTYPE_DESC, "DES"},  {VLBASE_INFOTYPE_DEBUG, "DEB"},
};

int readInfoSetting(const std::string& settingsFile, const char* key, int defaultValue) {
    // Starts as the default, so a lookup that leaves it untouched still yields a usable setting.
    int value = defaultValue;
    VLBase_GetProfileInt(settingsFile.c_str(), "info", key, defaultValue, &value);
    return value;
}

std::string todaysLogName() {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char name[32];
    // tm_year counts from 1900 and tm_mon from 0, so 124, 2 and 5 give "20240305.log".
    std::snprintf(name, sizeof name, "%04d%02d%02d.log", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return name;
}

} // namespace

InfoLogger& infoLogger() {
    return theLogger;
}

// Matches the level exactly; null for one outside the table, which write() answers with
// VL_INVALID_ARG.
const char* InfoLogger::levelTag(unsigned int level) {
    for (const LevelTag& entry : kLevelTags) {
        if (entry.level == level) return entry.tag;
    }
    return nullptr;
}

InfoLogger::Outputs InfoLogger::openOutputs() {
    Outputs outputs;
    std::string settingsFile;
    // Without a configuration folder the bare name "config.ini" is looked up.
    if (!programFolder(ProgramFolder::Config, settingsFile)) settingsFile.clear();
    settingsFile += "config.ini";

    const bool writeLog = readInfoSetting(settingsFile, "writeLog", 1) != 0;
    const bool writeConsole = readInfoSetting(settingsFile, "writeConsole", 0) != 0;
    // The default 31 sets the five low bits; write() drops a level that shares no bit with this
    // mask.
    outputs.levelMask = static_cast<unsigned int>(readInfoSetting(settingsFile, "type", 31));
    outputs.showTime = readInfoSetting(settingsFile, "showTime", 1) != 0;
    outputs.showId = readInfoSetting(settingsFile, "showId", 0) != 0;
    outputs.showType = readInfoSetting(settingsFile, "showType", 1) != 0;

    std::string logFolder;
    if (writeLog && programFolder(ProgramFolder::Log, logFolder)) {
        VLBase_CreateDir(logFolder.c_str());
        const std::string logFile = logFolder + todaysLogName();
        // A null handle marks an output that is not open, so a log that fails to open does not
        // keep the console from working.
        if (VLBase_OpenLog(logFile.c_str(), &outputs.log) != VL_OK) outputs.log = nullptr;
    }
    if (writeConsole && VLBase_OpenConsole(&outputs.console) != VL_OK) outputs.console = nullptr;
    return outputs;
}

void InfoLogger::closeOutputs(Outputs& outputs) {
    if (outputs.console) VLBase_CloseConsole(outputs.console);
    if (outputs.log) VLBase_CloseLog(outputs.log);
    outputs.console = nullptr;
    outputs.log = nullptr;
}

void InfoLogger::openAtLoad() {
    // Opened while the logger is still absent, so the folder rules cannot log into a half-made logger.
    Outputs opened = openOutputs();
    std::lock_guard<std::mutex> guard(lock_);
    present_ = true;
    enabled_ = true;
    outputs_ = opened;
}

void InfoLogger::closeAtUnload() {
    std::lock_guard<std::mutex> guard(lock_);
    // After disable() the outputs are already closed, so they are closed here only while enabled.
    // Clearing present_ makes later enable() calls fail.
    if (enabled_) closeOutputs(outputs_);
    enabled_ = false;
    present_ = false;
}

int InfoLogger::disable() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!present_ || !enabled_) return VL_FAILURE;
    closeOutputs(outputs_);
    enabled_ = false;
    return VL_OK;
}

int InfoLogger::enable() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!present_ || enabled_) return VL_FAILURE;
    }
    // The outputs are opened outside the lock: opening may log (and that line is dropped, the logger
    // being disabled), and writers are not held up by the folder and file work.
    Outputs opened = openOutputs();
    std::lock_guard<std::mutex> guard(lock_);
    // Tested again because another thread may have enabled or unloaded the logger while the lock
    // was free; the outputs just opened are then closed instead of replacing the live ones.
    if (!present_ || enabled_) {
        closeOutputs(opened);
        return VL_FAILURE;
    }
    outputs_ = opened;
    enabled_ = true;
    return VL_OK;
}

int InfoLogger::write(unsigned int level, const char* format, va_list args) {
    char message[kMessageBytes] = "";
    // A null format leaves the message empty, which is rejected below.
    if (format) std::vsnprintf(message, sizeof message, format, args);

    timeval now{};
    gettimeofday(&now, nullptr);
    tm local{};
    localtime_r(&now.tv_sec, &local);

    std::lock_guard<std::mutex> guard(lock_);
    if (!present_ || !enabled_) return VL_FAILURE;
    const char* tag = levelTag(level);
    if (!tag || message[0] == '\0') return VL_INVALID_ARG;
    if ((level & outputs_.levelMask) == 0) return VL_FAILURE;

    char prefix[96];
    size_t used = 0;
    if (outputs_.showTime) {
        // used adds the length snprintf() wanted to write, so the parts have to fit together: 26
        // for the time, 24 for the ids and 6 for the tag make 56 of 96 bytes.
        used += std::snprintf(prefix + used, sizeof prefix - used, "[%04d/%02d/%02d-%02d:%02d:%02d.%03d] ",
                              local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                              local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 1000));
    }
    if (outputs_.showId) {
        used += std::snprintf(prefix + used, sizeof prefix - used, "[0x%08X/0x%08X] ",
                              static_cast<unsigned>(getpid()), static_cast<unsigned>(gettid()));
    }
    if (outputs_.showType) used += std::snprintf(prefix + used, sizeof prefix - used, "[%s] ", tag);
    // Needed when all three parts are switched off and nothing else has ended the string.
    prefix[used] = '\0';

    std::string line = prefix;
    line += message;
    // Both outputs are written under the lock, so they receive the lines of competing threads in
    // the same order.
    if (outputs_.log) VLBase_WriteLog(outputs_.log, line.c_str());
    if (outputs_.console) VLBase_WriteConsole(outputs_.console, line.c_str());
    return VL_OK;
}

} // namespace vl::base

using vl::base::infoLogger;

extern "C" VLBASE_API int VLBase_WriteInfo(unsigned int level, const char* format, ...) {
    // Threads that log get a crash stack too, so their stack overflows reach the crash function.
    vl::base::ensureCrashStackForThisThread();
    va_list args;
    va_start(args, format);
    int result = vl::guardedExport([&]() -> int { return infoLogger().write(level, format, args); });
    va_end(args);
    return result;
}

extern "C" VLBASE_API int VLBase_DisableInfo(void) {
    return vl::guardedExport([] { return infoLogger().disable(); });
}

extern "C" VLBASE_API int VLBase_EnableInfo(void) {
    return vl::guardedExport([] { return infoLogger().enable(); });
}
