// The HTTP exchanges with the version server: JSON requests, the crash upload and downloads.
// Each call uses its own libcurl handle, so calls may run at the same time on several threads.
//
// libcurl and what it needs (TLS, Kerberos, LDAP and more) stay out of the programs' start: the
// exchanges are made in libVLVersionHttp.so beside the library (HttpClient.cpp there), which the
// library loads with the first exchange and calls through HttpCalls.h (HttpLibrary.cpp here). When it
// cannot be loaded the JSON exchanges answer VL_SERVER_UNREACHABLE and a download 1, with a line in
// the log that names the file.
#pragma once

#include "CurlHandles.h"
#include "VLVersion.h"

#include <functional>
#include <string>

namespace vlversion {

// Asked several times a second while a request waits; true ends the request at once (it then
// fails with 1). Empty: the request runs until it is answered or its time limit.
using AbortCheck = std::function<bool()>;

// What a JSON exchange gave: the result by the server's success rule (0 or 1), VL_SERVER_UNREACHABLE
// when no answer came (no connection, or none within the time limit), and the parsed answer, null
// when the transfer failed or the answer was no JSON.
struct JsonAnswer {
    int result = 1;
    JsonPtr root;
};

// GET with the browser-like header lines the server expects; compressed answers are decoded.
JsonAnswer getJson(const std::string& url, const AbortCheck& abort = {});

// POST of the unformatted JSON text of body.
JsonAnswer postJson(const std::string& url, const cJSON& body, const AbortCheck& abort = {});

// POST of a multipart form: "file" with the content of filePath, "submit" with "Submit".
JsonAnswer postCrashFile(const std::string& url, const std::string& filePath, const AbortCheck& abort = {});

// GET of url into the file localPath: 0 done; 4 the file cannot be created; 1 the transfer failed
// or func aborted it (the partial file stays), or the server answered with an HTTP error status
// (the file is removed, so an error page is never taken for the package).
int downloadToFile(const std::string& url, const std::string& localPath, VLHttpDownloadFunc func,
                   void* param);

// The text with every byte but letters, digits and "-._~" percent-encoded, for a query value.
std::string percentEncoded(const std::string& text);

} // namespace vlversion
