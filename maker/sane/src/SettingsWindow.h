// The settings window of the data-source face: the program vlsane-settings, started with the
// request in its standard input and answering through a pipe of its own (SettingsProtocol.h), so
// that any TWAIN application gets a real window, one without Qt or an event loop of its own too.
// The window ends with its host, and closing it ends a program that does not end by itself.
#ifndef VLSANE_SETTINGS_WINDOW_H
#define VLSANE_SETTINGS_WINDOW_H

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "SettingsProtocol.h"
#include "child_process.h"

namespace vlsane {

class SettingsWindow {
public:
    using Done = std::function<void(const SettingsAnswer&)>;

    // How long a window asked to close (or one that answered) has to end before it is killed.
    static constexpr std::chrono::milliseconds ClosingGrace{2000};

    // Starts `program` with the request; null when it cannot be started (`done` is then never
    // called). Otherwise `done` is called once on a thread of the window's own with the user's
    // answer, unless the window is closed first. The program is started from that thread, which
    // lives as long as the window: the program ends when the thread's process (the host) ends.
    static std::unique_ptr<SettingsWindow> open(const std::string& program, const SettingsRequest& request,
                                                Done done);
    // Closes the window: asks the program to end, kills it after ClosingGrace, and waits for its
    // thread.
    ~SettingsWindow();
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    // vlsane-settings beside this library, else in bin/ beside the library's folder (the 32-bit
    // program folder bin32/ uses the 64-bit one's); empty when there is none. VLSANE_SETTINGS_PROGRAM
    // names another program in its place (tests).
    static std::string programPath();
    // A window can be shown: DISPLAY or WAYLAND_DISPLAY is set.
    static bool displayAvailable();
    // The window's language: the TWAIN language the host set (hostLanguage >= 0; the Chinese codes
    // 37-43 give Chinese), else the code page the host program gave its language library, else the
    // locale (LC_ALL, LC_MESSAGES, LANG). "zh_CN" or "en".
    static std::string chooseLanguage(int32_t hostLanguage);

private:
    SettingsWindow() = default;
    // The window's thread: starts the program, tells open() whether it started, reads the answer.
    void run(const std::string& program, const std::string& request, const Done& done);
    // The answer's text up to its last word (the program may hold the descriptor open longer, or
    // hand it on), at most LongestAnswer bytes; empty (a cancel) when it is longer or the window was
    // closed first.
    std::string readAnswerText(int answer);

    std::mutex mutex_;
    std::condition_variable startedOrNot_;
    int startState_ = 0;   // guarded by mutex_: 0 starting, 1 started, -1 not started
    bool closing_ = false; // guarded by mutex_: no answer is handed on after it
    // Set by the thread before it says the program started; shared with the thread, which waits for
    // the program's end after handing on the answer, when this object may be gone.
    std::shared_ptr<vl::ChildProcess> child_;
    int wake_[2] = {-1, -1}; // a pipe whose write end wakes the thread from its reading
    std::thread thread_;
};

} // namespace vlsane

#endif
