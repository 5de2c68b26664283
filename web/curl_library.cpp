#include "web/curl_library.h"

#include <dlfcn.h>

namespace larkbox {
namespace {

// The soname the Debian package libcurl4 installs (the OpenSSL flavour, which the
// build's headers come from).
constexpr const char* kSoname = "libcurl.so.4";

template <typename Function>
bool bind(void* library, const char* name, Function& entry) {
  entry = reinterpret_cast<Function>(dlsym(library, name));
  return entry != nullptr;
}

const CurlLibrary* open() {
  // RTLD_LOCAL: curl's symbols stay out of the program's global scope.
  void* library = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  static CurlLibrary curl;
  const bool bound =
      bind(library, "curl_global_init", curl.global_init) &&
      bind(library, "curl_easy_init", curl.easy_init) &&
      bind(library, "curl_easy_setopt", curl.easy_setopt) &&
      bind(library, "curl_easy_getinfo", curl.easy_getinfo) &&
      bind(library, "curl_easy_cleanup", curl.easy_cleanup) &&
      bind(library, "curl_multi_init", curl.multi_init) &&
      bind(library, "curl_multi_add_handle", curl.multi_add_handle) &&
      bind(library, "curl_multi_remove_handle", curl.multi_remove_handle) &&
      bind(library, "curl_multi_perform", curl.multi_perform) &&
      bind(library, "curl_multi_poll", curl.multi_poll) &&
      bind(library, "curl_multi_wakeup", curl.multi_wakeup) &&
      bind(library, "curl_multi_info_read", curl.multi_info_read) &&
      bind(library, "curl_multi_cleanup", curl.multi_cleanup) &&
      bind(library, "curl_share_init", curl.share_init) &&
      bind(library, "curl_share_setopt", curl.share_setopt) &&
      bind(library, "curl_share_cleanup", curl.share_cleanup) &&
      bind(library, "curl_slist_append", curl.slist_append) &&
      bind(library, "curl_slist_free_all", curl.slist_free_all) &&
      bind(library, "curl_url", curl.url) && bind(library, "curl_url_set", curl.url_set) &&
      bind(library, "curl_url_get", curl.url_get) &&
      bind(library, "curl_url_cleanup", curl.url_cleanup) && bind(library, "curl_free", curl.free);
  // The library stays open even when unusable: closing it could unload code that a
  // library it brought in still runs (an atexit handler, a thread).
  if (!bound || curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
  return &curl;
}

}  // namespace

const CurlLibrary* curlLibrary() {
  static const CurlLibrary* const library = open();
  return library;
}

}  // namespace larkbox
