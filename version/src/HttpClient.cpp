#include "HttpClient.h"

#include "InfoLog.h"
#include "ServerAnswer.h"
#include "ServiceSettings.h"

#include <VLBase.h>

#include <cstdio>
#include <cstring>

namespace vlversion {
namespace {

// The most an answer may hold once decompressed: version lists and upload answers are a few kB, so a
// longer (or endlessly compressed) body is a fault of the server, not a reason to take its memory.
constexpr size_t kMaxAnswerBytes = size_t(1) << 20;

size_t appendToText(char* data, size_t size, size_t count, void* userdata) {
    auto* text = static_cast<std::string*>(userdata);
    const size_t bytes = size * count;
    // Taking less than offered ends the transfer with a write error.
    if (bytes > kMaxAnswerBytes - text->size()) return 0;
    text->append(data, bytes);
    return bytes;
}

size_t appendToFile(char* data, size_t size, size_t count, void* userdata) {
    return std::fwrite(data, size, count, static_cast<FILE*>(userdata)) * size;
}

// Progress of the crash upload: logged, never aborted.
int logUploadProgress(void*, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
    writeLog(kLogDescription, "ulnow=%lld, ultotal=%lld", static_cast<long long>(ulnow),
             static_cast<long long>(ultotal));
    return 0;
}

struct DownloadProgress {
    VLHttpDownloadFunc func;
    void* param;
};

int reportDownloadProgress(void* userdata, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                           curl_off_t ulnow) {
    writeLog(kLogDescription, "ulnow=%lld, ultotal=%lld", static_cast<long long>(ulnow),
             static_cast<long long>(ultotal));
    const auto* progress = static_cast<const DownloadProgress*>(userdata);
    if (!progress->func) return 0;
    return progress->func(dltotal, dlnow, progress->param);
}

// A new handle with what every request shares: the address, the connect time-out and no signals.
CurlPtr newTransfer(const std::string& url) {
    ensureCurlGlobalInit();
    CurlPtr curl(curl_easy_init());
    if (!curl) return curl;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    return curl;
}

void logTransferError(CURLcode code) {
    writeLog(kLogError, "curl_easy_perform() failed: %s", curl_easy_strerror(code));
}

// How often a waiting request asks its abort check.
constexpr int kAbortPollMs = 50;

// The transfer's result once done, or CURLE_ABORTED_BY_CALLBACK as soon as abort says so. The
// transfer runs through a multi handle of its own so that the wait can be cut short between polls.
CURLcode performAbortable(CURL* curl, const AbortCheck& abort) {
    if (!abort) return curl_easy_perform(curl);
    if (abort()) return CURLE_ABORTED_BY_CALLBACK;
    MultiPtr multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), curl) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        if (running == 0) {
            int left = 0;
            CURLMsg* message = curl_multi_info_read(multi.get(), &left);
            result = message && message->msg == CURLMSG_DONE ? message->data.result : CURLE_RECV_ERROR;
            break;
        }
        if (abort()) break;
        curl_multi_poll(multi.get(), nullptr, 0, kAbortPollMs, nullptr);
    }
    curl_multi_remove_handle(multi.get(), curl);
    return result;
}

// Whether a failed transfer got no answer at all (no status line arrived): the user's network or
// the server is down. A server that answered and then misbehaved is not.
bool isNoAnswer(CURL* curl, CURLcode code) {
    long status = 0;
    if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 0) return false;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return true;
    default:
        return false;
    }
}

// Runs a prepared JSON request within the request time limit and reads its answer.
JsonAnswer performJsonRequest(CURL* curl, const AbortCheck& abort) {
    std::string text;
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, requestTimeoutMs());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendToText);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &text);
    JsonAnswer answer;
    CURLcode code = performAbortable(curl, abort);
    if (code != CURLE_OK) {
        logTransferError(code);
        if (isNoAnswer(curl, code)) answer.result = VL_SERVER_UNREACHABLE;
        return answer;
    }
    writeLog(kLogDescription, "str_json=%s", text.c_str());
    answer.root.reset(cJSON_ParseWithLength(text.data(), text.size()));
    answer.result = successOf(answer.root.get());
    return answer;
}

HeaderListPtr headerList(std::initializer_list<const char*> lines) {
    HeaderListPtr list;
    for (const char* line : lines) {
        curl_slist* longer = curl_slist_append(list.get(), line);
        if (!longer) return nullptr;
        list.release();
        list.reset(longer);
    }
    return list;
}

} // namespace

JsonAnswer getJson(const std::string& url, const AbortCheck& abort) {
    CurlPtr curl = newTransfer(url);
    if (!curl) return {};
    HeaderListPtr headers = headerList(
        {"Accept-Encoding:gzip, deflate, sdch", "Accept-Language:zh-CN,zh;q=0.8", "Connection:keep-alive"});
    if (!headers) return {};
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    // Lets libcurl decode what the server compressed; the header line above names the encodings.
    curl_easy_setopt(curl.get(), CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
    return performJsonRequest(curl.get(), abort);
}

JsonAnswer postJson(const std::string& url, const cJSON& body, const AbortCheck& abort) {
    CurlPtr curl = newTransfer(url);
    if (!curl) return {};
    const vl::CPtr<char, cJSON_free> text(cJSON_PrintUnformatted(&body));
    HeaderListPtr headers = headerList({"Content-Type:application/json;charset=UTF-8"});
    if (!text || !headers) return {};
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, text.get());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(std::strlen(text.get())));
    return performJsonRequest(curl.get(), abort);
}

JsonAnswer postCrashFile(const std::string& url, const std::string& filePath, const AbortCheck& abort) {
    CurlPtr curl = newTransfer(url);
    if (!curl) return {};
    MimePtr form(curl_mime_init(curl.get()));
    if (!form) return {};
    curl_mimepart* filePart = curl_mime_addpart(form.get());
    curl_mimepart* submitPart = curl_mime_addpart(form.get());
    if (!filePart || !submitPart) return {};
    curl_mime_name(filePart, "file");
    CURLcode code = curl_mime_filedata(filePart, filePath.c_str());
    if (code != CURLE_OK) {
        logTransferError(code);
        return {};
    }
    curl_mime_name(submitPart, "submit");
    curl_mime_data(submitPart, "Submit", CURL_ZERO_TERMINATED);
    curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, form.get());
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, logUploadProgress);
    return performJsonRequest(curl.get(), abort);
}

int downloadToFile(const std::string& url, const std::string& localPath, VLHttpDownloadFunc func,
                   void* param) {
    CurlPtr curl = newTransfer(url);
    if (!curl) return 1;
    FilePtr file(std::fopen(localPath.c_str(), "wb"));
    if (!file) {
        writeLog(kLogError, "HttpDownload: Create File Fail %s", localPath.c_str());
        return 4;
    }
    DownloadProgress progress{func, param};
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendToFile);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, file.get());
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, reportDownloadProgress);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &progress);
    // Packages are large: a download fails when it stalls, not after a fixed time.
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, downloadStallSeconds());
    // An HTTP error status fails the transfer before any of the error page is written.
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    CURLcode code = curl_easy_perform(curl.get());
    bool closed = std::fclose(file.release()) == 0;
    if (code != CURLE_OK) {
        logTransferError(code);
        if (code == CURLE_HTTP_RETURNED_ERROR) std::remove(localPath.c_str());
        return 1;
    }
    if (!closed) {
        writeLog(kLogError, "HttpDownload: Write File Fail %s", localPath.c_str());
        return 1;
    }
    return 0;
}

} // namespace vlversion
