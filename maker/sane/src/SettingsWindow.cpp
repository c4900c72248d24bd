#include "SettingsWindow.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace vlsane {
namespace {

constexpr const char* ProgramName = "vlsane-settings";
constexpr int32_t FirstChineseLanguage = 37; // TWAIN's Chinese language codes, 37-43
constexpr int32_t LastChineseLanguage = 43;
constexpr int CodePageChinese = 936; // the language library's code pages
constexpr int CodePageEnglish = 20127;
// The request goes into the pipe before the program starts: it must fit in the pipe's buffer.
constexpr size_t LongestRequest = 60000;

void anchor() {}

bool writeAll(int descriptor, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

bool executable(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

// Spawns the program with `input` as its standard input and `output` as its standard output; no
// other descriptor of the host goes with it, and it starts with default signal handling.
bool spawn(const std::string& program, int input, int output, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGTERM, SIGINT, SIGPIPE, SIGCHLD, SIGHUP})
        sigaddset(&defaults, signal);
    bool ready = posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO) == 0 &&
                 posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO) == 0 &&
                 posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
                 posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0 &&
                 posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
                 posix_spawnattr_setsigdefault(&attributes, &defaults) == 0;
    std::string name = program;
    char* arguments[] = {name.data(), nullptr};
    if (ready) ready = posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return ready;
}

} // namespace

std::unique_ptr<SettingsWindow> SettingsWindow::open(const std::string& program,
                                                     const SettingsRequest& request, Done done) {
    const std::string text = writeRequest(request);
    if (program.empty() || text.size() > LongestRequest) return nullptr;
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return nullptr;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return nullptr;
    }
    const bool written = writeAll(input[1], text);
    ::close(input[1]);
    pid_t pid = -1;
    const bool started = written && spawn(program, input[0], output[1], pid);
    ::close(input[0]);
    ::close(output[1]);
    if (!started) {
        ::close(output[0]);
        return nullptr;
    }
    std::unique_ptr<SettingsWindow> window(new SettingsWindow(pid, output[0]));
    SettingsWindow* self = window.get();
    window->thread_ = std::thread([self, done = std::move(done)] { self->waitForAnswer(done); });
    return window;
}

void SettingsWindow::waitForAnswer(const Done& done) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(output_, buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, static_cast<size_t>(got));
        else if (got < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    ::close(output_);
    // Waits for the end without reaping, so the pid names the program for as long as reaped_ is false.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    bool closing = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        int status = 0;
        ::waitpid(pid_, &status, WNOHANG);
        reaped_ = true;
        closing = closing_;
    }
    // Nothing of this object is used after the answer: its receiver may destroy the window.
    if (!closing) done(vlsane::readAnswer(text));
}

SettingsWindow::~SettingsWindow() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        if (!reaped_) ::kill(pid_, SIGTERM);
    }
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach(); // destroyed by the receiver of the answer, on the window's own thread
    else
        thread_.join();
}

std::string SettingsWindow::programPath() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&anchor), &info) == 0 || !info.dli_fname) return {};
    std::string folder = info.dli_fname;
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
    for (const std::string& candidate :
         {folder + "/" + ProgramName, folder + "/../bin/" + std::string(ProgramName)}) {
        if (executable(candidate)) return candidate;
    }
    return {};
}

bool SettingsWindow::displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

std::string SettingsWindow::chooseLanguage(int32_t hostLanguage) {
    const std::string chinese = "zh_CN";
    const std::string english = "en";
    if (hostLanguage >= 0)
        return hostLanguage >= FirstChineseLanguage && hostLanguage <= LastChineseLanguage ? chinese
                                                                                           : english;
    // The host program's language library, when it has one (the scanning application has).
    using CodePageQuery = int (*)();
    if (auto query = reinterpret_cast<CodePageQuery>(::dlsym(RTLD_DEFAULT, "lang_get_code_page"))) {
        const int codePage = query();
        if (codePage == CodePageChinese) return chinese;
        if (codePage == CodePageEnglish) return english;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return std::strncmp(value, "zh", 2) == 0 ? chinese : english;
    }
    return english;
}

} // namespace vlsane
