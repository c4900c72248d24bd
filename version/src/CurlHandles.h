// Owners of the C handles of libcurl, cJSON and stdio, and libcurl's one-time global set-up.
#pragma once

#include <cjson/cJSON.h>
#include <curl/curl.h>

#include <cstdio>
#include <memory>

namespace vlversion {

template <auto F>
struct CFree {
    template <class T>
    void operator()(T* p) const {
        F(p);
    }
};

using CurlPtr = std::unique_ptr<CURL, CFree<curl_easy_cleanup>>;
using HeaderListPtr = std::unique_ptr<curl_slist, CFree<curl_slist_free_all>>;
using MimePtr = std::unique_ptr<curl_mime, CFree<curl_mime_free>>;
using JsonPtr = std::unique_ptr<cJSON, CFree<cJSON_Delete>>;
using FilePtr = std::unique_ptr<FILE, CFree<std::fclose>>;

// libcurl's global initialisation, done once per process and never undone: other threads of the
// program may still use libcurl when a manager goes away.
void ensureCurlGlobalInit();

} // namespace vlversion
