/*
 * Gives tests a real HTTP server on the loopback address that answers from a script and keeps what
 * it was sent. The handler runs on the server's threads: it records the request, looks up the
 * answer for its path, then holds, delays, stalls or sends it. Tests set answers and read requests
 * from their own threads, so script, requests and flags share one mutex, and one condition
 * variable announces both new requests and a release. A second, much smaller server takes
 * connections and says nothing, for tests of requests that get no answer.
 */
#include "FakeVersionServer.h"

#include <httplib.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <thread>
#include <chrono>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long a held or stalled answer waits at most, so a failing test cannot hang the server.
constexpr auto kLongestHold = std::chrono::seconds(20);

std::string gzipped(const std::string& text) {
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead
    // of its own.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH is
    // enough; total_out then cuts off the unused rest.
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string lowerCase(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Works for a name in any case because the handler stored the names in lower case. A missing
// header and an empty one both give "".
std::string RecordedRequest::header(const std::string& name) const {
    auto found = headers.find(lowerCase(name));
    return found == headers.end() ? std::string() : found->second;
}

FakeVersionServer::FakeVersionServer() : server_(std::make_unique<httplib::Server>()) {
    // All switches are on unless a test scripts this path anew.
    answerJson("/api/ver/setting",
               R"({"code":1,"data":{"collapse_switch":1,"report_switch":1,"device_info_switch":1}})");
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest request;
        request.method = req.method;
        request.path = req.path;
        request.target = req.target;
        request.body = req.body;
        for (const auto& [name, value] : req.headers)
            request.headers[lowerCase(name)] = value;
        for (const auto& [name, part] : req.files) {
            request.parts[name] = part.content;
            request.partFileNames[name] = part.filename;
        }
        // Recorded before any hold or delay, so waitForRequests can see a request whose answer is
        // still being held back.
        record(std::move(request));
        ScriptedAnswer scripted = scriptFor(req.path);
        if (scripted.holdUntilReleased) waitForRelease();
        std::this_thread::sleep_for(scripted.delay);
        res.status = scripted.status;
        if (scripted.stallAfterBytes) {
            // Copied for the provider below, which runs after this handler has returned and
            // scripted is gone.
            std::string body = scripted.body;
            size_t sendFirst = scripted.stallAfterBytes;
            res.set_content_provider(body.size(), scripted.contentType,
                                     [this, body, sendFirst](size_t offset, size_t, httplib::DataSink& sink) {
                                         // With a 10-byte body and stallAfterBytes 4, the first
                                         // call sends bytes 0 to 3 and the next, at offset 4,
                                         // waits and then breaks off. The client was promised 10
                                         // bytes and gets 4. stallAfterBytes must not exceed the
                                         // body's length, as the write reads that far.
                                         if (offset < sendFirst)
                                             return sink.write(body.data() + offset, sendFirst - offset);
                                         waitForRelease();
                                         return false;
                                     });
            return;
        }
        if (scripted.gzip) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(gzipped(scripted.body), "application/octet-stream");
            return;
        }
        res.set_content(scripted.body, scripted.contentType);
    };
    // The pattern matches each path, so requests to unscripted ones are recorded too and get the
    // 404 of scriptFor.
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    // The system picks a free port, so servers of several tests can run side by side. It is bound
    // before the thread starts, so address() is right once the constructor is done.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind the fake version server");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop() that comes before the listening loop has started is lost and the loop then never
    // ends, so the server counts as started only once it runs (a test may end at once).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!server_->is_running() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeVersionServer::~FakeVersionServer() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Set before the server is stopped: handlers in waitForRelease wake at once, where the
        // join could otherwise last until their hold runs out.
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
    thread_.join();
}

std::string FakeVersionServer::address() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

// Replaces an earlier answer for the path. A request that has already fetched its script keeps its
// own copy.
void FakeVersionServer::answer(const std::string& path, ScriptedAnswer scripted) {
    std::lock_guard<std::mutex> guard(mutex_);
    script_[path] = std::move(scripted);
}

void FakeVersionServer::answerJson(const std::string& path, const std::string& body) {
    ScriptedAnswer scripted;
    scripted.body = body;
    answer(path, scripted);
}

// Stays in force: answers held later go through without waiting.
void FakeVersionServer::release() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

std::vector<RecordedRequest> FakeVersionServer::requests() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_;
}

std::vector<RecordedRequest> FakeVersionServer::requestsTo(const std::string& path) const {
    std::vector<RecordedRequest> matching;
    // requests() gives a copy, so moving entries out of it leaves the record whole.
    for (RecordedRequest& request : requests())
        if (request.path == path) matching.push_back(std::move(request));
    return matching;
}

// Counts the requests since the server started, not since this call, and answers false when count
// is not reached within 20 seconds.
bool FakeVersionServer::waitForRequests(const std::string& path, size_t count) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] {
        size_t seen = 0;
        for (const RecordedRequest& request : requests_)
            if (request.path == path) ++seen;
        return seen >= count;
    });
}

ScriptedAnswer FakeVersionServer::scriptFor(const std::string& path) const {
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = script_.find(path);
    if (found != script_.end()) return found->second;
    ScriptedAnswer notFound;
    notFound.status = 404;
    notFound.body = "no such page";
    notFound.contentType = "text/plain";
    return notFound;
}

void FakeVersionServer::record(RecordedRequest request) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        requests_.push_back(std::move(request));
    }
    changed_.notify_all();
}

void FakeVersionServer::waitForRelease() {
    // The wait gives up the mutex, so other requests can be recorded and release() can get in
    // while an answer is held.
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, kLongestHold, [&] { return released_ || stopping_; });
}

// Listens but does not accept: the system completes the connection from the backlog, so a client
// connects and can send, yet no answer comes.
SilentServer::SilentServer() {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket_, 16) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot open the silent server");
    // The port was left 0 in the bind, so the one the system chose is read back through
    // getsockname, in network byte order.
    port_ = ntohs(address.sin_port);
}

SilentServer::~SilentServer() {
    ::close(socket_);
}

std::string SilentServer::address() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}
