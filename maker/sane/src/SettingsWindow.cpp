#include "SettingsWindow.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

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

bool executable(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::unique_ptr<SettingsWindow> SettingsWindow::open(const std::string& program,
                                                     const SettingsRequest& request, Done done) {
    std::string text = writeRequest(request);
    if (program.empty() || text.size() > LongestRequest) return nullptr;
    std::unique_ptr<SettingsWindow> window(new SettingsWindow);
    if (::pipe2(window->wake_, O_CLOEXEC) != 0) return nullptr;
    SettingsWindow* self = window.get();
    try {
        window->thread_ = std::thread([self, program, text = std::move(text), done = std::move(done)] {
            self->run(program, text, done);
        });
    } catch (const std::system_error&) {
        return nullptr;
    }
    std::unique_lock<std::mutex> lock(window->mutex_);
    window->startedOrNot_.wait(lock, [&] { return window->startState_ != 0; });
    if (window->startState_ > 0) return window;
    lock.unlock();
    window->thread_.join();
    return nullptr;
}

void SettingsWindow::run(const std::string& program, const std::string& request, const Done& done) {
    const auto tell = [this](int state) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            startState_ = state;
        }
        startedOrNot_.notify_all();
    };
    // The request goes into its pipe before the program starts (it fits in the pipe's buffer).
    int input[2];
    int answer[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return tell(-1);
    if (::pipe2(answer, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return tell(-1);
    }
    const bool written = vlsane::writeWhole(input[1], request);
    ::close(input[1]);
    vl::ChildOptions options;
    options.arguments = {program, AnswerDescriptorArgument + std::to_string(AnswerDescriptor)};
    options.handOver = {{input[0], STDIN_FILENO}, {answer[1], AnswerDescriptor}};
    options.endWithHost = true;
    vl::ChildProcess child = written ? vl::ChildProcess::start(options) : vl::ChildProcess();
    ::close(input[0]);
    ::close(answer[1]);
    if (!child.started()) {
        ::close(answer[0]);
        return tell(-1);
    }
    const std::shared_ptr<vl::ChildProcess> started = std::make_shared<vl::ChildProcess>(std::move(child));
    child_ = started;
    tell(1);

    const std::string text = readAnswerText(answer[0]);
    ::close(answer[0]);
    bool closing = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closing = closing_;
    }
    // The answer goes on at its last word, however long the program takes to end. Nothing of this
    // object is used after it: its receiver may destroy the window.
    if (!closing) done(readAnswer(text));
    // A program that answered ends by itself; one that does not is ended. Either way it is reaped.
    if (!started->wait(ClosingGrace)) started->stop(ClosingGrace);
}

std::string SettingsWindow::readAnswerText(int answer) {
    std::string text;
    char buffer[4096];
    pollfd watched[2] = {{answer, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(watched, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || watched[1].revents != 0) return {}; // closed: no answer is taken
        const ssize_t got = ::read(answer, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return text;
        if (text.size() + static_cast<size_t>(got) > LongestAnswer) return {}; // no window answers so much
        text.append(buffer, static_cast<size_t>(got));
        if (answerDecided(text)) return text;
    }
}

SettingsWindow::~SettingsWindow() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    if (wake_[1] >= 0) {
        const char word = 'x';
        while (::write(wake_[1], &word, 1) < 0 && errno == EINTR) {
        }
    }
    // The program gets ClosingGrace to end after SIGTERM, then SIGKILL: a window that does not end
    // never holds the host.
    bool started = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        started = startState_ > 0;
    }
    if (started) child_->stop(ClosingGrace);
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach(); // destroyed by the receiver of the answer, on the window's own thread
        else
            thread_.join();
    }
    for (int end : wake_)
        if (end >= 0) ::close(end);
}

std::string SettingsWindow::programPath() {
    if (const char* named = std::getenv("VLSANE_SETTINGS_PROGRAM"); named && *named) return named;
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
