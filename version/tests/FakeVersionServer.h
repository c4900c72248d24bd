// A version server of the tests' own on 127.0.0.1 (an ephemeral port): it records every request
// and answers each path from a script the test sets.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

struct RecordedRequest {
    std::string method;
    std::string path;   // without the query
    std::string target; // path and query as sent
    std::string body;
    std::map<std::string, std::string> headers;
    // Multipart forms: part name -> content, and part name -> file name.
    std::map<std::string, std::string> parts;
    std::map<std::string, std::string> partFileNames;

    std::string header(const std::string& name) const;
};

struct ScriptedAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    bool gzip = false;              // send the body gzip-compressed with Content-Encoding: gzip
    bool holdUntilReleased = false; // answer only after release() (or the server's end)
    // Send this many bytes of the body, then stall until the server's end (0: send all).
    size_t stallAfterBytes = 0;
    std::chrono::milliseconds delay{0}; // answer this long after the request has come
};

class FakeVersionServer {
public:
    // Starts answering; "/api/ver/setting" answers with all three switches on until scripted otherwise.
    FakeVersionServer();
    ~FakeVersionServer();

    // "http://127.0.0.1:<port>".
    std::string address() const;

    void answer(const std::string& path, ScriptedAnswer scripted);
    void answerJson(const std::string& path, const std::string& body);
    void release();

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    // Waits (at most a few seconds) until count requests to path have been answered.
    bool waitForRequests(const std::string& path, size_t count) const;

private:
    ScriptedAnswer scriptFor(const std::string& path) const;
    void record(RecordedRequest request);
    void waitForRelease();

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, ScriptedAnswer> script_;
    std::vector<RecordedRequest> requests_;
    bool released_ = false;
    bool stopping_ = false;
};

// A loopback address that accepts connections and never answers.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    std::string address() const;

private:
    int socket_ = -1;
    int port_ = 0;
};
