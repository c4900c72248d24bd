// Starting a child program: the one way the suite's modules start processes.
//
// The child gets the host's standard input, output and error (unless it is handed others) and
// exactly the descriptors handed to it; every other descriptor of the host is closed for it, whether
// or not its owner remembered close-on-exec. It starts with every signal at its default action and
// none blocked. Optionally it leads a session of its own (so that everything it starts can be ended
// with it), ends when its host ends, or is started detached (not a child of ours at all).
//
// A started child is waited for with or without a limit, its exit status read once, and ended with
// SIGTERM and, when it has not ended after a grace time, SIGKILL. The pid is never signalled after it
// was reaped, so a number the system gave to another process meanwhile is never hit.
//
// Header-only, for every module including the 32-bit data sources that link nothing of ours.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace vl {

// How a child ended.
struct ChildEnd {
    enum class How {
        Exited,    // code is its exit code
        Signalled, // code is the signal that ended it
        Unknown,   // its status could not be read (someone else reaped it)
    };
    How how = How::Unknown;
    int code = -1;

    bool succeeded() const { return how == How::Exited && code == 0; }
    static ChildEnd fromWaitStatus(int status) {
        if (WIFEXITED(status)) return {How::Exited, WEXITSTATUS(status)};
        if (WIFSIGNALED(status)) return {How::Signalled, WTERMSIG(status)};
        return {};
    }
};

// What to start and how.
struct ChildOptions {
    // The program and its arguments; a program without a slash is looked for on PATH.
    std::vector<std::string> arguments;
    // The child's working folder; empty: the host's.
    std::string workingFolder;
    // Descriptors handed over: {descriptor of the host, number it has in the child}. Numbers 0-2 not
    // named here are the host's own standard streams; nothing else of the host goes with the child.
    std::vector<std::pair<int, int>> handOver;
    // Standard input from /dev/null instead of the host's (unless descriptor 0 is handed over).
    bool nullInput = false;
    // The child leads a session and process group of its own: it has no controlling terminal, and a
    // stop or kill reaches everything it started in its group.
    bool ownSession = false;
    // The child is killed when the host ends, however it ends. The system ties this to the thread
    // that starts the child: start it from a thread that lives as long as the host (the main thread).
    bool endWithHost = false;
};

namespace child_process_detail {

// The program file for arguments[0]: itself when it names a folder, else the first executable
// regular file of that name in a folder of PATH. Empty (errno ENOENT) when there is none.
inline std::string resolveProgram(const std::string& program) {
    if (program.empty()) {
        errno = ENOENT;
        return {};
    }
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    const std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = folders.find(':', start);
        std::string folder =
            folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + program;
        struct stat info;
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    errno = ENOENT;
    return {};
}

inline bool writeWhole(int descriptor, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Reads until the end of the pipe or until size bytes came; the bytes read.
inline size_t readUpTo(int descriptor, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(descriptor, bytes + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

// Everything the child needs, made before the fork: after it only async-signal-safe calls follow.
struct Prepared {
    std::string program;
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    std::string workingFolder;
    std::vector<std::pair<int, int>> handOver;
    bool nullInput = false;
    bool ownSession = false;
    bool endWithHost = false;
    pid_t host = 0;
    int highest = STDERR_FILENO; // the highest number the child keeps
};

// In the child, after fork: reports errno through `report` and ends when a step fails.
[[noreturn]] inline void failInChild(int report) {
    const int error = errno;
    writeWhole(report, &error, sizeof error);
    ::_exit(127);
}

// Marks every descriptor from `first` on close-on-exec.
inline void closeOnExecFrom(int first) {
    if (::close_range(static_cast<unsigned>(first), ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    // A kernel (or emulator) without close_range: each possible descriptor in turn.
    struct rlimit limit {};
    rlim_t last = 65536;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) last = limit.rlim_cur;
    for (rlim_t descriptor = static_cast<rlim_t>(first); descriptor < last; ++descriptor) {
        const int flags = ::fcntl(static_cast<int>(descriptor), F_GETFD);
        if (flags >= 0) ::fcntl(static_cast<int>(descriptor), F_SETFD, flags | FD_CLOEXEC);
    }
}

// The child's side, up to the program: never returns.
[[noreturn]] inline void becomeChild(const Prepared& p, int report) {
    // The host's handlers must not run here: every signal to its default, then none blocked.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP) ::sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    if (p.ownSession && ::setsid() < 0) failInChild(report);
    if (p.endWithHost) {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) failInChild(report);
        // The host may have ended before the request was made: then nobody would send the signal.
        if (::getppid() != p.host) ::_exit(127);
    }

    // The report pipe and every handed descriptor move above the numbers the child keeps, so that
    // putting one in its place never overwrites another still to be placed.
    const int floor = p.highest + 1;
    report = ::fcntl(report, F_DUPFD_CLOEXEC, floor);
    if (report < 0) ::_exit(127);
    int moved[64];
    const size_t count = std::min(p.handOver.size(), sizeof moved / sizeof moved[0]);
    for (size_t i = 0; i < count; ++i) {
        moved[i] = ::fcntl(p.handOver[i].first, F_DUPFD_CLOEXEC, floor);
        if (moved[i] < 0) failInChild(report);
    }
    for (size_t i = 0; i < count; ++i)
        if (::dup2(moved[i], p.handOver[i].second) < 0) failInChild(report); // dup2 clears close-on-exec
    bool inputHanded = false;
    for (size_t i = 0; i < count; ++i)
        inputHanded = inputHanded || p.handOver[i].second == STDIN_FILENO;
    if (p.nullInput && !inputHanded) {
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null < 0 || ::dup2(null, STDIN_FILENO) < 0) failInChild(report);
    }
    // Numbers between the standard streams and the highest kept one that were not handed over.
    for (int descriptor = STDERR_FILENO + 1; descriptor <= p.highest; ++descriptor) {
        bool handed = false;
        for (size_t i = 0; i < count; ++i)
            handed = handed || p.handOver[i].second == descriptor;
        if (!handed) ::close(descriptor);
    }
    closeOnExecFrom(floor);

    if (!p.workingFolder.empty() && ::chdir(p.workingFolder.c_str()) != 0) failInChild(report);
    ::execve(p.program.c_str(), p.argv.data(), environ);
    failInChild(report);
}

inline bool prepare(const ChildOptions& options, Prepared& p, int& error) {
    if (options.arguments.empty() || options.handOver.size() > 64) {
        error = EINVAL;
        return false;
    }
    for (const auto& [from, to] : options.handOver) {
        if (from < 0 || to < 0) {
            error = EBADF;
            return false;
        }
        p.highest = std::max(p.highest, to);
    }
    p.program = resolveProgram(options.arguments.front());
    if (p.program.empty()) {
        error = errno;
        return false;
    }
    p.arguments = options.arguments;
    for (std::string& argument : p.arguments)
        p.argv.push_back(argument.data());
    p.argv.push_back(nullptr);
    p.workingFolder = options.workingFolder;
    p.handOver = options.handOver;
    p.nullInput = options.nullInput;
    p.ownSession = options.ownSession;
    p.endWithHost = options.endWithHost;
    p.host = ::getpid();
    return true;
}

// Blocks every signal of the calling thread while it lives: no handler of the host runs in a child
// between fork and its own signal set-up.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &saved_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_;
};

inline void reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace child_process_detail

// A started child process. Its methods may be called from several threads at once (one waits while
// another stops it). A child still running when the object goes is stopped (SIGTERM, then SIGKILL
// after DefaultGrace) and reaped.
class ChildProcess {
public:
    static constexpr std::chrono::milliseconds DefaultGrace{2000};

    ChildProcess() = default;
    ChildProcess(ChildProcess&&) noexcept = default;
    ChildProcess& operator=(ChildProcess&& other) noexcept {
        if (this != &other) {
            end();
            state_ = std::move(other.state_);
            error_ = other.error_;
        }
        return *this;
    }
    ~ChildProcess() { end(); }

    // Starts the child. started() tells whether it runs; error() is the errno of the step that
    // failed otherwise (ENOENT: no such program; the program's exec error is reported as well).
    static ChildProcess start(const ChildOptions& options) {
        using namespace child_process_detail;
        ChildProcess child;
        Prepared prepared;
        if (!prepare(options, prepared, child.error_)) return child;
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) {
            child.error_ = errno;
            return child;
        }
        pid_t pid = -1;
        {
            SignalsHeld held;
            pid = ::fork();
            if (pid == 0) {
                ::close(report[0]);
                becomeChild(prepared, report[1]);
            }
        }
        const int forkError = errno;
        ::close(report[1]);
        if (pid < 0) {
            ::close(report[0]);
            child.error_ = forkError;
            return child;
        }
        int error = 0;
        const bool failed = readUpTo(report[0], &error, sizeof error) == sizeof error;
        ::close(report[0]);
        if (failed) {
            reap(pid);
            child.error_ = error != 0 ? error : ECHILD;
            return child;
        }
        child.state_ = std::make_unique<State>();
        child.state_->pid = pid;
        child.state_->group = options.ownSession;
        return child;
    }

    bool started() const { return state_ != nullptr; }
    int error() const { return error_; }
    pid_t pid() const { return state_ ? state_->pid : -1; }

    // Waits up to `limit` for the end; nothing when the child still runs then.
    std::optional<ChildEnd> wait(std::chrono::milliseconds limit) {
        if (!state_) return ChildEnd{};
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::chrono::milliseconds step{1};
        for (;;) {
            if (std::optional<ChildEnd> end = look(false)) return end;
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return std::nullopt;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(step, deadline - now));
            step = std::min(step * 2, std::chrono::milliseconds(50));
        }
    }
    // Waits for the end however long it takes.
    ChildEnd wait() {
        if (!state_) return ChildEnd{};
        return *look(true);
    }

    // Sends the signal to the child (to its whole group when it leads a session of its own); false
    // when it was reaped already.
    bool signal(int number) {
        if (!state_) return false;
        const std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->end) return false;
        return ::kill(state_->group ? -state_->pid : state_->pid, number) == 0;
    }

    // Asks the child to end (SIGTERM), kills it (SIGKILL) when it has not ended after `grace`, and
    // answers how it ended.
    // A child leading a session of its own stops with its group: what of the group is left once the
    // child ended (or the grace ran out) is killed before the child is reaped, while its zombie still
    // holds the group's number.
    ChildEnd stop(std::chrono::milliseconds grace = DefaultGrace) {
        if (!state_) return ChildEnd{};
        signal(SIGTERM);
        if (state_->group) {
            waitUnreaped(grace);
            signal(SIGKILL);
            return wait();
        }
        if (std::optional<ChildEnd> end = wait(grace)) return *end;
        signal(SIGKILL);
        return wait();
    }

private:
    struct State {
        std::mutex mutex; // guards end: once it is set the pid is no longer ours
        pid_t pid = -1;
        bool group = false;
        std::optional<ChildEnd> end;
    };

    // Waits up to `limit` for the child to end, leaving it unreaped.
    void waitUnreaped(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::chrono::milliseconds step{1};
        for (;;) {
            siginfo_t info{};
            int result;
            do {
                info.si_pid = 0;
                result = ::waitid(P_PID, static_cast<id_t>(state_->pid), &info, WEXITED | WNOWAIT | WNOHANG);
            } while (result < 0 && errno == EINTR);
            if (result < 0 || info.si_pid != 0) return;
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(step, deadline - now));
            step = std::min(step * 2, std::chrono::milliseconds(50));
        }
    }

    // Whether the child ended (blocking until it did when `block`); reaps it exactly once. The end is
    // waited for without reaping, outside the lock, so a signal sent meanwhile still has its pid.
    std::optional<ChildEnd> look(bool block) {
        State& s = *state_;
        {
            const std::lock_guard<std::mutex> lock(s.mutex);
            if (s.end) return s.end;
        }
        siginfo_t info{};
        int result;
        do {
            info.si_pid = 0;
            result =
                ::waitid(P_PID, static_cast<id_t>(s.pid), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG));
        } while (result < 0 && errno == EINTR);
        const std::lock_guard<std::mutex> lock(s.mutex);
        if (s.end) return s.end;                                  // another thread reaped it meanwhile
        if (result == 0 && info.si_pid == 0) return std::nullopt; // still running
        if (result < 0) {
            s.end = ChildEnd{}; // not ours to wait for any more
            return s.end;
        }
        int status = 0;
        pid_t reaped;
        do {
            reaped = ::waitpid(s.pid, &status, WNOHANG);
        } while (reaped < 0 && errno == EINTR);
        s.end = reaped == s.pid ? ChildEnd::fromWaitStatus(status) : ChildEnd{};
        return s.end;
    }

    void end() {
        if (!state_) return;
        if (!look(false)) stop();
        state_.reset();
    }

    std::unique_ptr<State> state_;
    int error_ = 0;
};

// Starts a program detached from the host: in a session of its own, not a child of the host (no
// zombie is left and nobody waits for it), and it outlives the host. Its pid, or a negative errno
// when it could not be started (the program's exec error included).
inline pid_t startDetached(ChildOptions options) {
    using namespace child_process_detail;
    options.ownSession = false; // the middle process makes the session; the child joins it
    options.endWithHost = false;
    Prepared prepared;
    int error = 0;
    if (!prepare(options, prepared, error)) return -error;
    // The middle process tells the child's pid through one pipe; the child (or the middle process,
    // when it cannot start it) tells its error through the other.
    int report[2];
    int told[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -errno;
    if (::pipe2(told, O_CLOEXEC) != 0) {
        error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return -error;
    }
    pid_t middle = -1;
    {
        SignalsHeld held;
        middle = ::fork();
        if (middle == 0) {
            // The middle process only starts the child and ends: the child is left to init.
            ::close(report[0]);
            ::close(told[0]);
            if (::setsid() < 0) failInChild(report[1]);
            const pid_t child = ::fork();
            if (child < 0) failInChild(report[1]);
            if (child == 0) becomeChild(prepared, report[1]);
            writeWhole(told[1], &child, sizeof child);
            ::_exit(0);
        }
    }
    const int forkError = errno;
    ::close(report[1]);
    ::close(told[1]);
    if (middle < 0) {
        ::close(report[0]);
        ::close(told[0]);
        return -forkError;
    }
    reap(middle);
    pid_t child = -1;
    if (readUpTo(told[0], &child, sizeof child) != sizeof child) child = -1;
    ::close(told[0]);
    int childError = 0;
    const bool failed = readUpTo(report[0], &childError, sizeof childError) == sizeof childError;
    ::close(report[0]);
    if (failed) return -(childError != 0 ? childError : ECHILD);
    return child > 0 ? child : -ECHILD;
}

} // namespace vl
