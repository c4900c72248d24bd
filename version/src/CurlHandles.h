// Owners of the C handles of libcurl, cJSON and stdio, and libcurl's one-time global set-up.
#pragma once

#include "c_free.h"

#include <cjson/cJSON.h>
#include <curl/curl.h>

namespace vlversion {

using CurlPtr = vl::CPtr<CURL, curl_easy_cleanup>;
using MultiPtr = vl::CPtr<CURLM, curl_multi_cleanup>;
using HeaderListPtr = vl::CPtr<curl_slist, curl_slist_free_all>;
using MimePtr = vl::CPtr<curl_mime, curl_mime_free>;
using JsonPtr = vl::CPtr<cJSON, cJSON_Delete>;
using vl::FilePtr;

// libcurl's global initialisation, done once per process and never undone: other threads of the
// program may still use libcurl when a manager goes away.
void ensureCurlGlobalInit();

} // namespace vlversion
