// libcurl, loaded when the first transfer needs it rather than before main.
//
// Debian's libcurl brings some thirty libraries with it (TLS, Kerberos, LDAP, SSH,
// HTTP/2 ...); linked as usual they are all mapped and relocated before the window can
// start, about a sixth of the start-up's time and memory, for a network that the window
// does not need until a transfer runs. So the program does not link libcurl: the
// first transfer opens it (on the worker thread that runs it) and reads the few entry
// points the transfer layer calls. Their types are the ones curl/curl.h declares, so
// a call through the table is checked as a direct call would be.
#pragma once

#include <curl/curl.h>

namespace larkbox {

struct CurlLibrary final {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_share_init) share_init = nullptr;
  decltype(&curl_share_setopt) share_setopt = nullptr;
  decltype(&curl_share_cleanup) share_cleanup = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_set) url_set = nullptr;
  decltype(&curl_url_get) url_get = nullptr;
  decltype(&curl_url_cleanup) url_cleanup = nullptr;
  decltype(&curl_free) free = nullptr;
};

// The library with every entry point and curl_global_init done, opened on the first
// call (from any thread; later calls wait for the first and share its outcome) and
// kept for the life of the process. Null when libcurl.so.4 cannot be opened, lacks
// one of the entry points (a libcurl older than the headers) or fails its global set-up:
// every transfer then fails as one without a connection would.
const CurlLibrary* curlLibrary();

// The library, for code that runs only after curlLibrary() has given it (a transfer
// returns before anything else when it has not).
inline const CurlLibrary& curl() { return *curlLibrary(); }

}  // namespace larkbox
