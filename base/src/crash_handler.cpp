// The crash hook: on SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT the registered crash function runs on
// the crashing thread (under a time limit) and may write a crash file of the crash; the process then
// ends with the signal it received. Everything done in the signal handler is async-signal-safe.
#include "crash_handler.h"

#include "service_support.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace vl::base {
namespace {

struct SignalName {
    int signal;
    const char* name;
};

constexpr SignalName kCrashSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGILL, "SIGILL"}, {SIGFPE, "SIGFPE"}, {SIGABRT, "SIGABRT"},
};

// The crash function gets this long before the process is ended anyway; VLBASE_CRASH_CALLBACK_SECONDS
// (read when registering) replaces it, so tests need not wait.
constexpr unsigned int kCallbackSeconds = 30;
constexpr unsigned int kLongestCallbackSeconds = 3600;
constexpr size_t kCrashStackBytes = 256 * 1024;
constexpr int kMostFrames = 128;
constexpr size_t kLongestPath = 4096;

struct Registration {
    VLCrashFunc func;
    void* param;
};

struct CrashContext {
    int signal;
    const siginfo_t* info;
    const ucontext_t* context;
};

// A registration is never freed: a crashing thread may be reading the one just replaced. Every one
// made stays listed (reachable, and one for each distinct function and parameter, so a program that
// registers again and again does not grow); the list itself outlives the program's static objects.
std::atomic<const Registration*> registration{nullptr};

const Registration* keptRegistration(VLCrashFunc func, void* param) {
    static std::mutex keptMutex;
    static auto* kept = new std::vector<std::unique_ptr<Registration>>();
    std::lock_guard<std::mutex> lock(keptMutex);
    for (const auto& made : *kept)
        if (made->func == func && made->param == param) return made.get();
    kept->push_back(std::make_unique<Registration>(Registration{func, param}));
    return kept->back().get();
}
std::atomic<unsigned int> callbackSeconds{kCallbackSeconds};
// The thread handling a crash; the first crashing thread wins, later ones wait for the end.
std::atomic<pid_t> crashingThread{0};
std::atomic<int> crashSignal{0};
// Set only while the crash function runs.
std::atomic<const CrashContext*> currentCrash{nullptr};

pid_t currentThreadId() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

[[noreturn]] void endWithSignal(int signal) {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signal, &defaultAction, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    syscall(SYS_tgkill, getpid(), currentThreadId(), signal);
    _exit(128 + signal); // not reached: the default action of every crash signal ends the process
}

void onCallbackTimeout(int) {
    int signal = crashSignal.load();
    endWithSignal(signal ? signal : SIGABRT);
}

void armCallbackAlarm() {
    struct sigaction onAlarm {};
    onAlarm.sa_handler = onCallbackTimeout;
    onAlarm.sa_flags = SA_ONSTACK;
    sigemptyset(&onAlarm.sa_mask);
    sigaction(SIGALRM, &onAlarm, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    alarm(callbackSeconds.load());
}

void* instructionAddress(const siginfo_t* info, const ucontext_t* context) {
#if defined(__x86_64__)
    (void)info;
    return reinterpret_cast<void*>(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    (void)info;
    return reinterpret_cast<void*>(context->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    (void)info;
    return reinterpret_cast<void*>(context->uc_mcontext.pc);
#else
    (void)context;
    return info->si_addr;
#endif
}

void onCrashSignal(int signal, siginfo_t* info, void* context) {
    const pid_t self = currentThreadId();
    pid_t expected = 0;
    if (!crashingThread.compare_exchange_strong(expected, self)) {
        // A crash inside the crash handling ends the process with the first signal; another thread's
        // crash waits while the first one is handled, so one crash makes one crash file.
        if (expected == self) endWithSignal(crashSignal.load() ? crashSignal.load() : signal);
        for (;;)
            pause();
    }
    crashSignal.store(signal);
    const auto* machine = static_cast<const ucontext_t*>(context);
    const Registration* current = registration.load();
    if (current && current->func) {
        armCallbackAlarm();
        const CrashContext crash{signal, info, machine};
        currentCrash.store(&crash);
        current->func(instructionAddress(info, machine), current->param);
        currentCrash.store(nullptr);
        alarm(0);
    }
    endWithSignal(signal);
}

// Writes the report with plain write calls: no allocation, no stdio.
class ReportWriter {
public:
    explicit ReportWriter(int fd) : fd_(fd) {}

    void text(const char* text) { bytes(text, std::strlen(text)); }
    void bytes(const char* data, size_t size) {
        while (ok_ && size > 0) {
            ssize_t written = write(fd_, data, size);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                ok_ = false;
                return;
            }
            data += written;
            size -= static_cast<size_t>(written);
        }
    }
    void hex(uint64_t value) {
        char digits[19] = "0x";
        for (int i = 0; i < 16; ++i)
            digits[2 + i] = "0123456789abcdef"[(value >> (60 - 4 * i)) & 15];
        bytes(digits, 18);
    }
    void decimal(long long value) {
        char digits[24];
        size_t at = sizeof digits;
        unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
        do {
            digits[--at] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        if (value < 0) digits[--at] = '-';
        bytes(digits + at, sizeof digits - at);
    }
    void line(const char* label, long long value) {
        text(label);
        decimal(value);
        text("\n");
    }
    void fd(int source) {
        char chunk[4096];
        for (ssize_t got; ok_ && (got = read(source, chunk, sizeof chunk)) != 0;) {
            if (got < 0) {
                if (errno == EINTR) continue;
                return;
            }
            bytes(chunk, static_cast<size_t>(got));
        }
    }
    int descriptor() const { return fd_; }
    bool ok() const { return ok_; }

private:
    int fd_;
    bool ok_ = true;
};

const char* signalName(int signal) {
    for (const SignalName& entry : kCrashSignals) {
        if (entry.signal == signal) return entry.name;
    }
    return "signal";
}

void writeRegisters(ReportWriter& out, const ucontext_t* context) {
    out.text("\nregisters:\n");
#if defined(__x86_64__)
    static const SignalName kRegisters[] = {
        {REG_RAX, "rax"}, {REG_RBX, "rbx"}, {REG_RCX, "rcx"},    {REG_RDX, "rdx"}, {REG_RSI, "rsi"},
        {REG_RDI, "rdi"}, {REG_RBP, "rbp"}, {REG_RSP, "rsp"},    {REG_R8, "r8"},   {REG_R9, "r9"},
        {REG_R10, "r10"}, {REG_R11, "r11"}, {REG_R12, "r12"},    {REG_R13, "r13"}, {REG_R14, "r14"},
        {REG_R15, "r15"}, {REG_RIP, "rip"}, {REG_EFL, "eflags"}, {REG_ERR, "err"}, {REG_TRAPNO, "trapno"},
        {REG_CR2, "cr2"},
    };
    for (const SignalName& reg : kRegisters) {
        out.text(reg.name);
        out.text(" ");
        out.hex(static_cast<uint64_t>(context->uc_mcontext.gregs[reg.signal]));
        out.text("\n");
    }
#else
    (void)context;
    out.text("not recorded on this architecture\n");
#endif
}

void writeReport(ReportWriter& out, const CrashContext& crash) {
    out.text("crash report\nsignal: ");
    out.decimal(crash.signal);
    out.text(" ");
    out.text(signalName(crash.signal));
    out.text("\n");
    out.line("code: ", crash.info->si_code);
    out.text("fault address: ");
    out.hex(reinterpret_cast<uintptr_t>(crash.info->si_addr));
    out.text("\ninstruction address: ");
    out.hex(reinterpret_cast<uintptr_t>(instructionAddress(crash.info, crash.context)));
    out.text("\n");
    out.line("process: ", getpid());
    out.line("thread: ", currentThreadId());
    writeRegisters(out, crash.context);

    out.text("\nbacktrace:\n");
    void* frames[kMostFrames];
    int count = backtrace(frames, kMostFrames);
    backtrace_symbols_fd(frames, count, out.descriptor());

    out.text("\nmemory map:\n");
    int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0) {
        out.fd(maps);
        close(maps);
    }
}

// The crash file is written beside its final name and renamed into place, so a file that could not
// be written whole never stands under that name.
int writeCrashFile(const char* path, const CrashContext& crash) {
    const size_t length = std::strlen(path);
    static constexpr char kTemporarySuffix[] = ".tmp";
    if (length == 0 || length + sizeof kTemporarySuffix > kLongestPath) return VL_ACCESS_DENIED;
    char temporary[kLongestPath];
    std::memcpy(temporary, path, length);
    std::memcpy(temporary + length, kTemporarySuffix, sizeof kTemporarySuffix);

    int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return VL_ACCESS_DENIED;
    ReportWriter out(fd);
    writeReport(out, crash);
    bool written = out.ok() && fsync(fd) == 0;
    if (close(fd) != 0) written = false;
    if (written && rename(temporary, path) == 0) return VL_OK;
    unlink(temporary);
    return VL_FAILURE;
}

struct ThreadCrashStack {
    bool checked = false;
    void* memory = nullptr;
    ~ThreadCrashStack() {
        if (!memory) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(memory, kCrashStackBytes);
    }
};

thread_local ThreadCrashStack threadCrashStack;

unsigned int callbackSecondsFromEnvironment() {
    const char* value = std::getenv("VLBASE_CRASH_CALLBACK_SECONDS");
    if (!value) return kCallbackSeconds;
    char* end = nullptr;
    unsigned long seconds = std::strtoul(value, &end, 10);
    if (end == value || *end != '\0' || seconds == 0 || seconds > kLongestCallbackSeconds)
        return kCallbackSeconds;
    return static_cast<unsigned int>(seconds);
}

} // namespace

void ensureCrashStackForThisThread() {
    ThreadCrashStack& own = threadCrashStack;
    if (own.checked || !registration.load(std::memory_order_relaxed)) return;
    own.checked = true;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return; // the thread has one
    void* memory =
        mmap(nullptr, kCrashStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kCrashStackBytes;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, kCrashStackBytes);
        return;
    }
    own.memory = memory;
}

} // namespace vl::base

using namespace vl::base;

extern "C" VLBASE_API int VLBase_RegisterCrashFunc(VLCrashFunc func, void* param) {
    if (!func) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        callbackSeconds.store(callbackSecondsFromEnvironment());
        // The first backtrace loads the unwinder; done here, the handler never has to.
        void* frame[1];
        backtrace(frame, 1);
        registration.store(keptRegistration(func, param));
        ensureCrashStackForThisThread();

        struct sigaction onCrash {};
        onCrash.sa_sigaction = onCrashSignal;
        onCrash.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&onCrash.sa_mask);
        for (const SignalName& entry : kCrashSignals)
            sigaction(entry.signal, &onCrash, nullptr);
        return VL_OK;
    });
}

extern "C" VLBASE_API int VLBase_MakeCrashFile(const char* path) {
    if (!path) return VL_INVALID_ARG;
    const CrashContext* crash = currentCrash.load();
    if (!crash || crashingThread.load() != currentThreadId()) return VL_FAILURE;
    return writeCrashFile(path, *crash);
}
