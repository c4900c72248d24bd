// A server that answers without end, or with a small gzip body that inflates to a gigabyte: every
// request fails with a transfer error while the process's memory stays small. The server is written
// here from HTTP/1.1's own rules (a socket, a status line, headers, a chunked or gzip-encoded body).
// These cases have an executable of their own, so that their peak memory (getrusage) is theirs.
#include <VLVersion.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// In kilobytes, the unit Linux uses for ru_maxrss: 64 * 1024 is 64 MB.
constexpr long kPeakLimitKb = 64 * 1024; // "well under 100 MB"

// 1 GB of JSON white space inside an array, gzip-compressed (about 1 MB).
std::string gzipBomb() {
    // Window bits of 15 + 16 ask zlib for its largest window (15) and a gzip wrapper instead of a
    // zlib one (16), which is what Content-Encoding: gzip announces.
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // The same 1 MB piece is fed 1024 times, so a gigabyte is compressed without ever being held.
    // This matters because the server shares the process whose peak memory is measured.
    const std::string piece(size_t(1) << 20, ' ');
    std::string out;
    std::vector<unsigned char> buffer(size_t(1) << 16);
    auto pump = [&](const std::string& input, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        z.avail_in = uInt(input.size());
        // A completely filled output buffer may mean that deflate has more to give, so it is
        // called again until it leaves room. With Z_FINISH this also drains the end of the stream.
        do {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            // Appends the part that was filled: with 65000 of the 65536 bytes still free, 536 are
            // taken.
            out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    // The opening and closing pieces make the inflated text well-formed JSON, so its size is the
    // remarkable thing about it and not its syntax.
    pump("{\"code\":1,\"data\":[", Z_NO_FLUSH);
    for (int i = 0; i < 1024; ++i)
        pump(piece, Z_NO_FLUSH);
    pump("]}", Z_FINISH);
    deflateEnd(&z);
    return out;
}

// Answers every request on 127.0.0.1 with one kind of endless or inflating body.
class MisbehavingServer {
public:
    enum class Body { EndlessChunked, EndlessWithoutLength, GzipBomb };

    // Port 0 lets the kernel pick a free port, which getsockname then reads back for address().
    // The thread starts last, when the listener, the port and the bomb it uses are ready.
    explicit MisbehavingServer(Body body) : body_(body) {
        if (body == Body::GzipBomb) bomb_ = gzipBomb();
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::listen(listener_, 8), 0);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    // The flag goes up first, then the shutdown wakes a thread blocked in accept4, which returns
    // an error and ends serve(). The descriptor is closed after the join, so the thread cannot be
    // using a number that has been given to something else.
    ~MisbehavingServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    // Connections are served one after another; a client that comes while an endless answer is
    // running waits in the listen backlog until that answer's client hangs up.
    void serve() {
        while (!stopping_) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) return;
            readRequestHead(connection);
            answer(connection);
            ::close(connection);
        }
    }

    // Reads up to the blank line that ends the request's head (bodies of posts are left unread).
    static void readRequestHead(int connection) {
        // One byte is read at a time, so nothing after the blank line is consumed. A head that
        // reaches 65536 bytes or a closed connection ends the loop too.
        std::string head;
        char c = 0;
        while (head.size() < 65536 && ::recv(connection, &c, 1, 0) == 1) {
            head.push_back(c);
            if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0) return;
        }
    }

    // send may take only part of the bytes, so the rest is offered again from the new offset.
    // MSG_NOSIGNAL turns a client that has hung up into a false result here; without it SIGPIPE
    // would end the test process.
    static bool sendAll(int connection, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += size_t(n);
        }
        return true;
    }

    void answer(int connection) {
        const std::string filler(size_t(1) << 14, ' ');
        switch (body_) {
        case Body::EndlessChunked: {
            // The first chunk is exactly the four bytes "[1, ", matching its size line, and opens
            // an array that the spaces after it never close.
            if (!sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                     "Transfer-Encoding: chunked\r\n\r\n4\r\n[1, \r\n"))
                return;
            char size[16];
            // Chunk sizes are hexadecimal: the 16384 bytes of filler are announced as "4000".
            std::snprintf(size, sizeof size, "%zx\r\n", filler.size());
            const std::string chunk = size + filler + "\r\n";
            // No chunk of size zero is ever sent, so the body has no end. The loop stops when the
            // client closes the connection or the server is being destroyed.
            while (!stopping_ && sendAll(connection, chunk)) {
            }
            return;
        }
        case Body::EndlessWithoutLength:
            // HTTP/1.0 style: the body ends when the connection does, which it never does.
            if (!sendAll(connection,
                         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n["))
                return;
            while (!stopping_ && sendAll(connection, filler)) {
            }
            return;
        // Content-Length counts the compressed bytes, so the header gives no hint of the gigabyte
        // that comes out of them.
        case Body::GzipBomb:
            sendAll(connection,
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
                    "Content-Length: " +
                        std::to_string(bomb_.size()) + "\r\n\r\n" + bomb_);
            return;
        }
    }

    Body body_;
    std::string bomb_;
    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it on the test's thread while the server's thread reads
    // it.
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// A high-water mark of the whole process, which never goes down: a case that runs later in the
// same process also sees the peak of the earlier ones.
long peakKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class EndlessAnswer : public ::testing::TestWithParam<MisbehavingServer::Body> {};

// Sends a list request, a feedback post and a blacklist check to the same body and expects 1 from
// each. The limit of 60000 ms leaves a client that kept an endless body plenty of time to outgrow
// the peak limit. The peak is read after the manager is destroyed, so it covers the manager's
// whole life.
TEST_P(EndlessAnswer, FailsTheRequestsWithBoundedMemory) {
    MisbehavingServer server(GetParam());
    ::setenv("VLVERSION_SERVER", server.address().c_str(), 1);
    ::setenv("VLVERSION_TIMEOUT_MS", "60000", 1);
    VersionMgr mgr = nullptr;
    ASSERT_EQ(VLVersion_CreateMgr(&mgr), 0);
    VersionEntry* list = nullptr;
    int count = 0;
    EXPECT_EQ(VLVersion_GetVersionList(mgr, "VorlaScan2", "VORLA", &list, &count), 1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(VLVersion_PostUserFeedback(mgr, "VorlaScan2", "VORLA", "1.0", "content", "contact"), 1);
    int inList = 0;
    EXPECT_EQ(VLVersion_BlackListCheck(mgr, "R7A0000001", &inList), 1);
    EXPECT_EQ(VLVersion_DestroyMgr(mgr), 0);
    EXPECT_LT(peakKb(), kPeakLimitKb) << "peak resident memory " << peakKb() / 1024 << " MB";
}

INSTANTIATE_TEST_SUITE_P(Bodies, EndlessAnswer,
                         ::testing::Values(MisbehavingServer::Body::EndlessChunked,
                                           MisbehavingServer::Body::EndlessWithoutLength,
                                           MisbehavingServer::Body::GzipBomb),
                         [](const ::testing::TestParamInfo<MisbehavingServer::Body>& info) {
                             // GoogleTest builds the test's name from this text and accepts
                             // letters, digits and underscores. The bomb's case leaves the switch
                             // for the final return, so the function returns a value on all paths.
                             switch (info.param) {
                             case MisbehavingServer::Body::EndlessChunked:
                                 return std::string("EndlessChunked");
                             case MisbehavingServer::Body::EndlessWithoutLength:
                                 return std::string("EndlessWithoutLength");
                             case MisbehavingServer::Body::GzipBomb:
                                 break;
                             }
                             return std::string("GzipBomb");
                         });

} // namespace
