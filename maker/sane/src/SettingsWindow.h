// The settings window of the data-source face: the program vlsane-settings, started with the
// request in its standard input and answering through a pipe of its standard output, so that any
// TWAIN application gets a real window, one without Qt or an event loop of its own too.
#ifndef VLSANE_SETTINGS_WINDOW_H
#define VLSANE_SETTINGS_WINDOW_H

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "SettingsProtocol.h"

namespace vlsane {

class SettingsWindow {
public:
    using Done = std::function<void(const SettingsAnswer&)>;

    // Starts `program` with the request; null when it cannot be started (`done` is then never
    // called). Otherwise `done` is called once on a thread of the window's own with the user's
    // answer, unless the window is closed first.
    static std::unique_ptr<SettingsWindow> open(const std::string& program, const SettingsRequest& request,
                                                Done done);
    // Closes the window (ends the program) and waits for its thread.
    ~SettingsWindow();
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    // vlsane-settings beside this library, else in bin/ beside the library's folder (the 32-bit
    // program folder bin32/ uses the 64-bit one's); empty when there is none.
    static std::string programPath();
    // A window can be shown: DISPLAY or WAYLAND_DISPLAY is set.
    static bool displayAvailable();
    // The window's language: the TWAIN language the host set (hostLanguage >= 0; the Chinese codes
    // 37-43 give Chinese), else the code page the host program gave its language library, else the
    // locale (LC_ALL, LC_MESSAGES, LANG). "zh_CN" or "en".
    static std::string chooseLanguage(int32_t hostLanguage);

private:
    SettingsWindow(pid_t pid, int output) : pid_(pid), output_(output) {}
    void waitForAnswer(const Done& done);

    const pid_t pid_;
    const int output_; // read end of the program's standard output, owned by the thread
    std::mutex mutex_;
    bool reaped_ = false;  // guarded by mutex_: the pid may belong to another process after it
    bool closing_ = false; // guarded by mutex_: no answer is handed on after it
    std::thread thread_;
};

} // namespace vlsane

#endif
