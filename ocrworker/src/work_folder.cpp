#include "work_folder.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

namespace vl::ocrworker {

namespace {

// The current work folder as the signal handlers see it: set once the folder exists, cleared once
// it is gone. Lock-free atomics, so a handler reads them safely whatever it interrupted.
std::atomic<int> currentParentFd{-1};
std::atomic<int> currentFolderFd{-1};
std::atomic<const char*> currentName{nullptr};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<const char*>::is_always_lock_free);

// Removes every entry of the folder open as folderFd, then the folder (`name` in parentFd). System
// calls only, so that a signal handler can run it. Entries removed while the folder is read can make
// a pass miss others, so passes repeat until the folder itself can go.
void removeFolder(int parentFd, const char* name, int folderFd) {
    alignas(8) char buffer[4096];
    for (int pass = 0; pass < 100; ++pass) {
        ::lseek(folderFd, 0, SEEK_SET);
        ssize_t got = 0;
        while ((got = ::getdents64(folderFd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                at += entry->d_reclen;
                const char* entryName = entry->d_name;
                if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0) continue;
                ::unlinkat(folderFd, entryName, 0);
            }
        }
        if (::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT) return;
    }
}

void onTerminatingSignal(int signal) {
    const int folderFd = currentFolderFd.load();
    const char* name = currentName.load();
    const int parentFd = currentParentFd.load();
    if (folderFd >= 0 && name && parentFd >= 0) removeFolder(parentFd, name, folderFd);
    // The signal ends the process as it would have without this handler, once the handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Signals whose default action ends the process (the real-time ones are added at run time).
constexpr int kTerminatingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,
    SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

} // namespace

WorkFolder::WorkFolder(const std::string& folder) {
    std::string parent = folder.empty() ? std::string("./") : folder;
    if (parent.back() != '/') parent += '/';
    std::string pattern = parent + ".vlocr.XXXXXX";
    std::vector<char> created(pattern.begin(), pattern.end());
    created.push_back('\0');
    // A signal between the folder's creation and its registration would leave it behind.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    create(parent, created);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void WorkFolder::create(const std::string& parent, std::vector<char>& created) {
    if (!::mkdtemp(created.data())) return;
    path_ = std::string(created.data()) + '/';
    name_ = std::string(created.data() + parent.size());
    parentFd_ = ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    fd_ = ::open(created.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd_ < 0 || fd_ < 0) {
        ::rmdir(created.data());
        if (parentFd_ >= 0) ::close(parentFd_);
        if (fd_ >= 0) ::close(fd_);
        parentFd_ = fd_ = -1;
        return;
    }
    currentParentFd.store(parentFd_);
    currentName.store(name_.c_str());
    currentFolderFd.store(fd_);
}

WorkFolder::~WorkFolder() {
    if (!ok()) return;
    // The same removal a signal handler does; a signal meanwhile only repeats it.
    removeFolder(parentFd_, name_.c_str(), fd_);
    currentFolderFd.store(-1);
    currentName.store(nullptr);
    currentParentFd.store(-1);
    ::close(fd_);
    ::close(parentFd_);
}

void WorkFolder::removeOnTerminatingSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::vector<int> signals(std::begin(kTerminatingSignals), std::end(kTerminatingSignals));
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        signals.push_back(signal);
    struct sigaction action {};
    action.sa_handler = onTerminatingSignal;
    // No second handler interrupts the first.
    sigfillset(&action.sa_mask);
    for (int signal : signals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace vl::ocrworker
