/*
 * Tests the named pipes of VLBase through their C interface: one server and one client exchange
 * bytes, stop, close, or lose the process at the other end. A client's open returns only once a
 * server read has answered its handshake, so the tests put the client's open and the server's read
 * on different threads or in different processes; run one after the other on one thread, they
 * would wait for each other. For the cross-process tests the program starts itself again with a
 * variable in the environment, and a static initializer turns that copy into the peer before the
 * test framework runs. Those peers report back through their exit status alone.
 */
#include "VLBase.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// This test program doubles as the peer process of the cross-process tests: started with
// VLBASE_PIPE_PEER=<mode>:<name>, it connects as a client and ends before the tests run.
//   exit:          connects, then ends (its socket closes with it).
//   leave-socket:  connects, hands its socket to a child that keeps it open until the server
//                  closes, then ends; only the watcher of the server can tell that it is gone.
//   watch-without-pidfd: is a server on a system without process descriptors instead.
constexpr char kPeerVariable[] = "VLBASE_PIPE_PEER";

// Starts this same program as a peer and returns its process id at once, or -1 if it could not be
// started. The caller has to collect the peer with exitStatus.
pid_t startPeer(const std::string& mode, const std::string& name) {
    // The new setting goes before the copied environment because getenv takes the first match. The
    // helper without process descriptors starts a peer of its own, and its environment already
    // holds this variable with the helper's mode.
    std::vector<std::string> variables = {std::string(kPeerVariable) + "=" + mode + ":" + name};
    for (char** v = environ; *v; ++v)
        variables.emplace_back(*v);
    // These pointers lead into the strings of variables, so that vector must not change from here
    // until posix_spawn has returned.
    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back(&v[0]);
    envp.push_back(nullptr);
    // The link is resolved in the child before its exec, when the child still runs this program's
    // image, so it names the test binary wherever that lies.
    char program[] = "/proc/self/exe";
    char* argv[] = {program, nullptr};
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The grandchild may outlive the test for a moment; it must not hold the test's output open.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno, and pid means something only
    // when it returns 0.
    return rc == 0 ? pid : -1;
}

// Waits for the process to end and reaps it. A process ended by a signal gives -1, so a helper
// killed by its alarm can't be mistaken for one that exited with 0.
int exitStatus(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Makes pidfd_open answer ENOSYS in this process and its children, as on a kernel without it.
bool refuseProcessDescriptors() {
    // The filter loads the system call number and compares it. On a match the jump skips 0
    // instructions and reaches the ENOSYS answer; otherwise it skips 1 and reaches the allow. A
    // filter can't be taken off again, so this must run only in a helper process, never in the one
    // that runs the tests.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // Without this flag the kernel refuses a filter from a process that lacks administrator
    // rights.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) return false;
    // Tries the call once, so that the helper goes on only if the refusal really works.
    return syscall(SYS_pidfd_open, getpid(), 0) < 0 && errno == ENOSYS;
}

// A server without process descriptors: its read must still end once a client process that
// left its socket open behind it has ended. Exit status 0 when it does.
[[noreturn]] void watchWithoutProcessDescriptors(const std::string& name) {
    // Comes before the server is opened, so that nothing the server does can obtain a process
    // descriptor. Each failing step has an exit status of its own, 4, 5 or 6, which tells the
    // steps apart when the test fails.
    if (!refuseProcessDescriptors()) _exit(4);
    alarm(30); // a watcher that never notices ends the helper, not the test run
    VLNamedPipeServer server = nullptr;
    if (VLBase_OpenNamedPipeServer(name.c_str(), &server) != VL_OK) _exit(5);
    const pid_t peer = startPeer("leave-socket", name);
    if (peer <= 0) _exit(6);
    char byte = 0;
    // The read must come before exitStatus: the peer's open waits for the handshake that this read
    // answers, so waiting for the peer first would hang. It also means that the ended peer is not
    // reaped yet and its process id still exists while the server has to notice the end.
    const int answer = VLBase_NamedPipeServerRead(server, &byte, 1, nullptr);
    const int peerStatus = exitStatus(peer);
    VLBase_CloseNamedPipeServer(server);
    // Both halves count: the read ended with a failure, and the peer had connected, since a peer
    // that can't connect exits with 2.
    _exit(answer == VL_FAILURE && peerStatus == 0 ? 0 : 3);
}

// Splits at the first colon, so a mode can't contain one: "exit:vlbase-test-exit-812-1" gives the
// mode "exit" and the rest as the name. Every path leaves through _exit, which runs no static
// destructors or exit handlers; this code runs while the program's statics are still being set up.
[[noreturn]] void runPeer(const std::string& spec) {
    const size_t colon = spec.find(':');
    const std::string mode = spec.substr(0, colon);
    const std::string name = spec.substr(colon + 1);
    if (mode == "watch-without-pidfd") watchWithoutProcessDescriptors(name);
    VLNamedPipeClient client = nullptr;
    if (VLBase_OpenNamedPipeClient(name.c_str(), &client) != VL_OK) _exit(2);
    // The fork comes after the open, so the child inherits a connected socket while the process
    // that did the handshake is the parent, which ends just below.
    if (mode == "leave-socket" && fork() == 0) {
        // Holds the inherited socket until the server closes it.
        char byte = 0;
        uint32_t count = 0;
        // The server never sends anything in this mode, so the read lasts until the connection
        // goes down.
        VLBase_NamedPipeClientRead(client, &byte, 1, &count);
        _exit(0);
    }
    _exit(0);
}

// Runs during static initialization, before main. With the variable set, runPeer doesn't return
// and no test starts; without it, this is an ordinary test run and the value is false.
const bool peerStarted = [] {
    if (const char* spec = std::getenv(kPeerVariable)) runPeer(spec);
    return false;
}();

// The process id keeps test programs running at the same time apart, and the counter keeps the
// calls within one program apart. The first call with "stop" in process 812 gives
// "vlbase-test-stop-812-1".
std::string uniqueName(const char* what) {
    static std::atomic<int> serial{0};
    return std::string("vlbase-test-") + what + "-" + std::to_string(getpid()) + "-" +
           std::to_string(++serial);
}

// The socket a pipe name stands for, so a test can talk to the server without the client's code.
int connectRaw(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The first byte of sun_path stays zero, which puts the name in Linux's abstract namespace,
    // where no file is made. The path holds 108 bytes; less that zero and the 8 of the prefix, the
    // pipe name may have at most 99.
    const std::string abstractName = "vl-pipe/" + name;
    std::memcpy(address.sun_path + 1, abstractName.data(), abstractName.size());
    // An abstract name is not ended by a zero; the length decides where it stops, and zeros
    // counted in would belong to the name. A pipe name of 27 bytes gives 2 + 1 + 8 + 27 = 38.
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + abstractName.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Opens a client on another thread; it waits until the server's first read answers the handshake.
std::future<VLNamedPipeClient> openClientAsync(const std::string& name) {
    // The thread has its own copy of the name. A failed open comes out as a null client. The
    // future's destructor waits for the thread, so a test has to let the open finish, by a server
    // read or a refusal, before it drops the future.
    return std::async(std::launch::async, [name] {
        VLNamedPipeClient client = nullptr;
        return VLBase_OpenNamedPipeClient(name.c_str(), &client) == VL_OK ? client : nullptr;
    });
}

// A read may deliver fewer bytes than asked for, so this goes on until size bytes are there: for 4
// bytes, a first read of 3 leaves a second one asking for 1 at offset 3. A failing read ends the
// loop and the string is cut to what arrived, so callers see the failure as a short result.
std::string readExactly(VLNamedPipeServer server, size_t size) {
    std::string data(size, '\0');
    size_t got = 0;
    while (got < size) {
        uint32_t count = 0;
        if (VLBase_NamedPipeServerRead(server, &data[got], uint32_t(size - got), &count) != VL_OK) break;
        got += count;
    }
    data.resize(got);
    return data;
}

// Does the same from the client's end, where the handshake is already over once the client is
// open.
std::string clientReadExactly(VLNamedPipeClient client, size_t size) {
    std::string data(size, '\0');
    size_t got = 0;
    while (got < size) {
        uint32_t count = 0;
        if (VLBase_NamedPipeClientRead(client, &data[got], uint32_t(size - got), &count) != VL_OK) break;
        got += count;
    }
    data.resize(got);
    return data;
}

} // namespace

TEST(NamedPipe, ClientAndServerOnTwoThreadsExchangeDataBothWays) {
    const std::string name = uniqueName("exchange");
    VLNamedPipeServer server = nullptr;
    ASSERT_EQ(VLBase_OpenNamedPipeServer(name.c_str(), &server), VL_OK);
    uint32_t written = 0;
    EXPECT_EQ(VLBase_NamedPipeServerWrite(server, "x", 1, &written), VL_FAILURE) << "no client connected yet";

    auto pending = openClientAsync(name);
    std::thread clientSide([&] {
        VLNamedPipeClient client = pending.get();
        ASSERT_NE(client, nullptr);
        uint32_t count = 0;
        EXPECT_EQ(VLBase_NamedPipeClientWrite(client, "ping", 4, &count), VL_OK);
        EXPECT_EQ(count, 4u);
        EXPECT_EQ(clientReadExactly(client, 4), "pong");
        VLBase_CloseNamedPipeClient(client);
    });
    // This read also answers the handshake that the other thread is waiting for, and only after it
    // can the server write.
    EXPECT_EQ(readExactly(server, 4), "ping");
    EXPECT_EQ(VLBase_NamedPipeServerWrite(server, "pong", 4, &written), VL_OK);
    EXPECT_EQ(written, 4u);
    // Joining first makes sure the client is closed, so the failures expected below don't depend
    // on timing.
    clientSide.join();
    // The client has closed its end: the server's next read fails instead of waiting.
    char byte = 0;
    EXPECT_EQ(VLBase_NamedPipeServerRead(server, &byte, 1, nullptr), VL_FAILURE);
    // A write to a closed peer fails without a broken-pipe signal ending this process.
    EXPECT_EQ(VLBase_NamedPipeServerWrite(server, "late", 4, nullptr), VL_FAILURE);
    EXPECT_EQ(VLBase_CloseNamedPipeServer(server), VL_OK);
}

TEST(NamedPipe, LargeTransfersRunBothWaysAtOnceWithAReaderAndAWriterPerEnd) {
    const std::string name = uniqueName("bulk");
    VLNamedPipeServer server = nullptr;
    ASSERT_EQ(VLBase_OpenNamedPipeServer(name.c_str(), &server), VL_OK);
    auto pending = openClientAsync(name);
    // The server's first read completes the handshake; its first byte is then part of the data.
    std::string toServer(3 << 20, '\0'), toClient(3 << 20, '\0');
    for (size_t i = 0; i < toServer.size(); ++i) {
        // The two directions carry different patterns, starting 1, 8, 15 and 5, 18, 31.
        // Neighbouring bytes differ and a pattern repeats only after 256 bytes, so lost, doubled
        // or swapped pieces show up in the comparison.
        toServer[i] = char(i * 7 + 1);
        toClient[i] = char(i * 13 + 5);
    }
    std::string atServer, atClient;
    // Has to run before pending.get() below, which would otherwise wait for a handshake that
    // nobody answers.
    std::thread serverReader([&] { atServer = readExactly(server, toServer.size()); });
    VLNamedPipeClient client = pending.get();
    ASSERT_NE(client, nullptr);
    std::thread clientReader([&] { atClient = clientReadExactly(client, toClient.size()); });
    // Each 3 MiB transfer is far more than a socket normally buffers, so a writer gets on only
    // while the other end reads. That is why both readers are running before either write starts.
    std::thread clientWriter([&] {
        uint32_t count = 0;
        EXPECT_EQ(VLBase_NamedPipeClientWrite(client, toServer.data(), uint32_t(toServer.size()), &count),
                  VL_OK);
        EXPECT_EQ(count, toServer.size());
    });
    // Writing before the reader has connected would answer 1; wait for the handshake.
    uint32_t count = 0;
    int answer = VL_FAILURE;
    // The client may already be open while the server's reader thread is still finishing the
    // handshake, so early writes can fail. Each try sends the whole block from its start; the
    // comparison at the end would show it if a failed try had sent part of it. The tries stop
    // after about 5 seconds.
    for (int i = 0; i < 5000 && answer != VL_OK; ++i) {
        answer = VLBase_NamedPipeServerWrite(server, toClient.data(), uint32_t(toClient.size()), &count);
        if (answer != VL_OK) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(answer, VL_OK);
    EXPECT_EQ(count, toClient.size());
    // The readers fill atServer and atClient, which may be looked at only once their threads have
    // ended.
    for (std::thread* t : {&serverReader, &clientReader, &clientWriter})
        t->join();
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of data.
    EXPECT_TRUE(atServer == toServer);
    EXPECT_TRUE(atClient == toClient);
    // Close never waits for the peer process, here our own.
    EXPECT_EQ(VLBase_CloseNamedPipeServer(server), VL_OK);
    EXPECT_EQ(VLBase_CloseNamedPipeClient(client), VL_OK);
}

TEST(NamedPipe, AServerReadEndsWhenTheClientProcessEnds) {
    // "exit" closes the peer's socket with the process; "leave-socket" keeps it open in a child,
    // so only the watcher of the server notices the end.
    for (const char* mode : {"exit", "leave-socket"}) {
        SCOPED_TRACE(mode);
        const std::string name = uniqueName(mode);
        VLNamedPipeServer server = nullptr;
        ASSERT_EQ(VLBase_OpenNamedPipeServer(name.c_str(), &server), VL_OK);
        const pid_t peer = startPeer(mode, name);
        ASSERT_GT(peer, 0);
        char buffer[16];
        uint32_t count = 0;
        // Connects the peer and then waits for data that never comes, so the end of the peer is
        // what makes it return. As in the helper, it must come before exitStatus.
        EXPECT_EQ(VLBase_NamedPipeServerRead(server, buffer, sizeof buffer, &count), VL_FAILURE);
        EXPECT_EQ(exitStatus(peer), 0) << "the peer connected";
        // The end of a client is final for the server: were it to wait for another client, this
        // read would hang.
        EXPECT_EQ(VLBase_NamedPipeServerRead(server, buffer, sizeof buffer, &count), VL_FAILURE);
        EXPECT_EQ(VLBase_NamedPipeServerWrite(server, "x", 1, &count), VL_FAILURE);
        EXPECT_EQ(VLBase_CloseNamedPipeServer(server), VL_OK);
    }
}

TEST(NamedPipe, AServerReadEndsWhenTheClientProcessEndsAlsoWithoutProcessDescriptors) {
    // Runs in a process of its own because the system call filter stays for good and would change
    // the tests that follow. A status of 3 means the outcome was wrong, 4 to 6 that the setup
    // failed, and -1 that the helper was ended by a signal, such as its alarm.
    const pid_t helper = startPeer("watch-without-pidfd", uniqueName("no-pidfd"));
    ASSERT_GT(helper, 0);
    EXPECT_EQ(exitStatus(helper), 0);
}

TEST(NamedPipe, StopReleasesAServerWaitingForItsFirstClient) {
    const std::string name = uniqueName("stop");
    VLNamedPipeServer server = nullptr;
    ASSERT_EQ(VLBase_OpenNamedPipeServer(name.c_str(), &server), VL_OK);
    auto reading = std::async(std::launch::async, [server] {
        char byte = 0;
        return VLBase_NamedPipeServerRead(server, &byte, 1, nullptr);
    });
    // The timeout shows that the read is really waiting, and gives it time to get there before the
    // stop.
    EXPECT_EQ(reading.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_EQ(VLBase_NamedPipeServerStop(server), VL_OK);
    // Collecting the result before the close makes sure no thread is still using the server when
    // it is closed.
    EXPECT_EQ(reading.get(), VL_FAILURE);
    char byte = 0;
    EXPECT_EQ(VLBase_NamedPipeServerRead(server, &byte, 1, nullptr), VL_FAILURE) << "stopped for good";
    EXPECT_EQ(VLBase_CloseNamedPipeServer(server), VL_OK);
}

TEST(NamedPipe, StopReleasesAClientRead) {
    const std::string name = uniqueName("client-stop");
    VLNamedPipeServer server = nullptr;
    ASSERT_EQ(VLBase_OpenNamedPipeServer(name.c_str(), &server), VL_OK);
    auto pending = openClientAsync(name);
    // Answers the client's handshake and then keeps waiting, as the client never manages to send a
    // byte. It ends only with the client's close further down.
    auto serverRead = std::async(std::launch::async, [server] {
        char byte = 0;
        return VLBase_NamedPipeServerRead(server, &byte, 1, nullptr);
    });
    VLNamedPipeClient client = pending.get();
    ASSERT_NE(client, nullptr);
    auto clientRead = std::async(std::launch::async, [client] {
        char byte = 0;
        return VLBase_NamedPipeClientRead(client, &byte, 1, nullptr);
    });
    EXPECT_EQ(clientRead.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_EQ(VLBase_NamedPipeClientStop(client), VL_OK);
    EXPECT_EQ(clientRead.get(), VL_FAILURE);
    // Stopping ends the client's writes too, not just the read that was waiting.
    EXPECT_EQ(VLBase_NamedPipeClientWrite(client, "x", 1, nullptr), VL_FAILURE);
    EXPECT_EQ(VLBase_CloseNamedPipeClient(client), VL_OK);
    EXPECT_EQ(serverRead.get(), VL_FAILURE) << "the client's close ends the server's read";
    VLBase_CloseNamedPipeServer(server);
}

TEST(NamedPipe, ANameServesOneServerAndOneClient) {
    const std::string name = uniqueName("single");
    VLNamedPipeServer server = nullptr;
    ASSERT_EQ(VLBase_OpenNamedPipeServer(name.c_str(), &server), VL_OK);
    VLNamedPipeServer second = nullptr;
    EXPECT_EQ(VLBase_OpenNamedPipeServer(name.c_str(), &second), VL_FAILURE);
    EXPECT_EQ(second, nullptr);

    auto pending = openClientAsync(name);
    // The attempts in this thread need a connected server, so they run between the handshake and
    // the client's close. The main thread closes the server only after the join, which keeps the
    // name in use throughout.
    std::thread writer([&] {
        VLNamedPipeClient client = pending.get();
        ASSERT_NE(client, nullptr);
        VLBase_NamedPipeClientWrite(client, "a", 1, nullptr);
        // A second client of a connected server is refused at once.
        VLNamedPipeClient other = nullptr;
        EXPECT_EQ(VLBase_OpenNamedPipeClient(name.c_str(), &other), VL_FAILURE);
        EXPECT_EQ(other, nullptr);
        EXPECT_EQ(VLBase_OpenNamedPipeServer(name.c_str(), &second), VL_FAILURE) << "the name stays taken";
        VLBase_CloseNamedPipeClient(client);
    });
    EXPECT_EQ(readExactly(server, 1), "a");
    writer.join();
    EXPECT_EQ(VLBase_CloseNamedPipeServer(server), VL_OK);

    ASSERT_EQ(VLBase_OpenNamedPipeServer(name.c_str(), &server), VL_OK) << "a closed server frees its name";
    VLBase_CloseNamedPipeServer(server);
}

TEST(NamedPipe, OfTwoClientsQueuingAtOnceOnlyOneConnects) {
    const std::string name = uniqueName("queue");
    VLNamedPipeServer server = nullptr;
    ASSERT_EQ(VLBase_OpenNamedPipeServer(name.c_str(), &server), VL_OK);
    auto first = openClientAsync(name);
    auto second = openClientAsync(name);
    // The one that finds the pipe busy fails at once.
    auto refused = std::async(std::launch::async, [&] {
        for (;;) {
            if (first.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready) return 1;
            if (second.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready) return 2;
        }
    });
    ASSERT_EQ(refused.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // A result of 2 means the second client was refused, so failed refers to second and queued to
    // first.
    const int early = refused.get();
    auto& failed = early == 1 ? first : second;
    auto& queued = early == 1 ? second : first;
    EXPECT_EQ(failed.get(), nullptr);

    // Only this read lets the queued client's open return.
    auto serverRead = std::async(std::launch::async, [server] { return readExactly(server, 1); });
    VLNamedPipeClient client = queued.get();
    ASSERT_NE(client, nullptr);
    VLBase_NamedPipeClientWrite(client, "q", 1, nullptr);
    EXPECT_EQ(serverRead.get(), "q");
    VLBase_CloseNamedPipeClient(client);
    VLBase_CloseNamedPipeServer(server);
}

TEST(NamedPipe, AClientOfAMissingPipeFailsAtOnce) {
    VLNamedPipeClient client = nullptr;
    EXPECT_EQ(VLBase_OpenNamedPipeClient(uniqueName("missing").c_str(), &client), VL_FAILURE);
    EXPECT_EQ(VLBase_OpenNamedPipeClient("", &client), VL_FAILURE);
    EXPECT_EQ(client, nullptr);
}

TEST(NamedPipe, AServerRefusesBadHandshakesAndStaysOpenForTheNextClient) {
    struct Case {
        const char* what;
        std::vector<uint8_t> sent;
    };
    const uint32_t ours = uint32_t(getpid());
    // Has to be a process id that could exist but isn't ours: 1, or 2 when this program is itself
    // process 1, as can happen in a container.
    const uint32_t other = ours == 1 ? 2 : 1;
    // Puts the number into four bytes, lowest first: 812, which is 0x32C, becomes 2C 03 00 00.
    auto le = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    const Case cases[] = {
        {"process id 0", le(0)},
        {"a process id that is not the sender's", le(other)},
        {"a short id", {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = uniqueName("handshake");
        VLNamedPipeServer server = nullptr;
        ASSERT_EQ(VLBase_OpenNamedPipeServer(name.c_str(), &server), VL_OK);
        const int raw = connectRaw(name);
        ASSERT_GE(raw, 0);
        // The connection waits in the server's queue and the bytes in the socket's buffer until
        // the read below takes them, so this doesn't block although no server read is running.
        ASSERT_EQ(send(raw, c.sent.data(), c.sent.size(), MSG_NOSIGNAL), ssize_t(c.sent.size()));
        // Ends the sending side. In the short case the server has 2 of 4 bytes and would otherwise
        // have to wait for the rest; the socket can still receive, which the recv below needs.
        shutdown(raw, SHUT_WR);
        char buffer[8];
        // A refused handshake ends this read with a failure instead of letting it wait for the
        // next client.
        EXPECT_EQ(VLBase_NamedPipeServerRead(server, buffer, sizeof buffer, nullptr), VL_FAILURE);
        EXPECT_EQ(recv(raw, buffer, sizeof buffer, 0), 0) << "disconnected without the server's id";
        close(raw);
        EXPECT_EQ(VLBase_NamedPipeServerWrite(server, "x", 1, nullptr), VL_FAILURE) << "still unconnected";

        // The same server now takes a proper client, unlike after the end of a client it had
        // already accepted.
        auto pending = openClientAsync(name);
        auto serverRead = std::async(std::launch::async, [server] { return readExactly(server, 2); });
        VLNamedPipeClient client = pending.get();
        ASSERT_NE(client, nullptr);
        VLBase_NamedPipeClientWrite(client, "ok", 2, nullptr);
        EXPECT_EQ(serverRead.get(), "ok");
        VLBase_CloseNamedPipeClient(client);
        VLBase_CloseNamedPipeServer(server);
    }
}

TEST(NamedPipe, LongNamesWorkAndStayApart) {
    const std::string base = uniqueName("long");
    // Fills the first name up to exactly 246 characters, whatever the length of base.
    const std::string longest(246 - base.size(), 'n');
    // The second and third names differ only in their last character, after more than 300 equal
    // ones. If names were simply cut, both would be the same and the second open would fail. All
    // four are longer than the 108 bytes of a socket path.
    const std::string names[] = {base + longest, base + std::string(300, 'x') + "1",
                                 base + std::string(300, 'x') + "2", base + std::string(5000, 'y')};
    VLNamedPipeServer servers[4] = {};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(VLBase_OpenNamedPipeServer(names[i].c_str(), &servers[i]), VL_OK) << i;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto pending = openClientAsync(names[i]);
        auto serverRead = std::async(std::launch::async, [&, i] { return readExactly(servers[i], 1); });
        VLNamedPipeClient client = pending.get();
        ASSERT_NE(client, nullptr);
        // Each pair passes its own digit, '0' to '3', so a client that reached another name's
        // server would be noticed.
        const char tag = char('0' + i);
        VLBase_NamedPipeClientWrite(client, &tag, 1, nullptr);
        EXPECT_EQ(serverRead.get(), std::string(1, tag));
        VLBase_CloseNamedPipeClient(client);
    }
    for (VLNamedPipeServer s : servers)
        VLBase_CloseNamedPipeServer(s);
}

TEST(NamedPipe, ArgumentsAreChecked) {
    VLNamedPipeServer server = nullptr;
    VLNamedPipeClient client = nullptr;
    char byte = 0;
    // The position in this list is the number printed on failure: "call 4" is the stop of a null
    // server.
    const int answers[] = {
        VLBase_OpenNamedPipeServer(nullptr, &server),
        VLBase_OpenNamedPipeServer("x", nullptr),
        VLBase_NamedPipeServerRead(nullptr, &byte, 1, nullptr),
        VLBase_NamedPipeServerWrite(nullptr, &byte, 1, nullptr),
        VLBase_NamedPipeServerStop(nullptr),
        VLBase_CloseNamedPipeServer(nullptr),
        VLBase_OpenNamedPipeClient(nullptr, &client),
        VLBase_OpenNamedPipeClient("x", nullptr),
        VLBase_NamedPipeClientRead(nullptr, &byte, 1, nullptr),
        VLBase_NamedPipeClientWrite(nullptr, &byte, 1, nullptr),
        VLBase_NamedPipeClientStop(nullptr),
        VLBase_CloseNamedPipeClient(nullptr),
    };
    for (size_t i = 0; i < sizeof answers / sizeof answers[0]; ++i)
        EXPECT_EQ(answers[i], VL_INVALID_ARG) << "call " << i;

    const std::string name = uniqueName("args");
    ASSERT_EQ(VLBase_OpenNamedPipeServer(name.c_str(), &server), VL_OK);
    // No client is connected here, so a read with good arguments would wait and a write would
    // answer VL_FAILURE. Getting VL_INVALID_ARG shows that the arguments are checked before the
    // connection matters.
    EXPECT_EQ(VLBase_NamedPipeServerRead(server, &byte, 0, nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_NamedPipeServerRead(server, nullptr, 1, nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_NamedPipeServerWrite(server, &byte, 0, nullptr), VL_INVALID_ARG);
    EXPECT_EQ(VLBase_NamedPipeServerWrite(server, nullptr, 1, nullptr), VL_INVALID_ARG);
    VLBase_CloseNamedPipeServer(server);
}
