// The library's side of its HTTP exchanges: each is handed to libVLVersionHttp.so, loaded beside the
// library with the first exchange (HttpCalls.h), so that a program that loads the library at its start
// does not load libcurl with it.
#include "HttpCalls.h"

#include "vl_module_plugin.h"

namespace vlversion {
namespace {

// The exchanges, their library loaded on first use; null when it cannot be (the log tells why).
const HttpCalls* httpCalls() {
    static vl::ModulePlugin library("libVLVersionHttp.so", reinterpret_cast<const void*>(&httpCalls),
                                    "VLVersionHttp_Calls");
    const auto entry = reinterpret_cast<VLVersionHttpCallsFunc>(library.entry());
    return entry ? entry() : nullptr;
}

// Without the exchanges no answer can come.
JsonAnswer unreachable() {
    JsonAnswer answer;
    answer.result = VL_SERVER_UNREACHABLE;
    return answer;
}

} // namespace

JsonAnswer getJson(const std::string& url, const AbortCheck& abort) {
    const HttpCalls* calls = httpCalls();
    return calls ? calls->getJson(url, abort) : unreachable();
}

JsonAnswer postJson(const std::string& url, const cJSON& body, const AbortCheck& abort) {
    const HttpCalls* calls = httpCalls();
    return calls ? calls->postJson(url, body, abort) : unreachable();
}

JsonAnswer postCrashFile(const std::string& url, const std::string& filePath, const AbortCheck& abort) {
    const HttpCalls* calls = httpCalls();
    return calls ? calls->postCrashFile(url, filePath, abort) : unreachable();
}

int downloadToFile(const std::string& url, const std::string& localPath, VLHttpDownloadFunc func,
                   void* param) {
    const HttpCalls* calls = httpCalls();
    return calls ? calls->downloadToFile(url, localPath, func, param) : 1;
}

std::string percentEncoded(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            encoded.push_back(static_cast<char>(c));
            continue;
        }
        encoded.push_back('%');
        encoded.push_back(kHex[c >> 4]);
        encoded.push_back(kHex[c & 0x0F]);
    }
    return encoded;
}

} // namespace vlversion
