#include "stats/download.h"

#include <curl/curl.h>

#include <memory>

#include "web/timeouts.h"
#include "web/tls_trust.h"

namespace larkbox {
namespace {

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr long kMaxRedirects = 10;

struct CurlHandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The one client handle of the process, opened by the first download. Keeping it
// keeps curl's DNS and TLS session caches warm between avatars.
CURL* processHandle() {
  static const std::unique_ptr<CURL, CurlHandleDeleter> handle = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return std::unique_ptr<CURL, CurlHandleDeleter>(curl_easy_init());
  }();
  return handle.get();
}

// No exception may cross back into curl: a body that cannot grow ends the transfer,
// and what arrived so far is kept.
size_t appendToBody(char* data, size_t size, size_t count, void* body) noexcept {
  const size_t total = size * count;
  try {
    static_cast<std::string*>(body)->append(data, total);
  } catch (...) {
    return 0;
  }
  return total;
}

}  // namespace

Bytes downloadBytes(const Text& url, const std::string& caFile) {
  CURL* curl = processHandle();
  if (curl == nullptr) return {};

  // The fragment is the browser's business; it is never sent.
  const std::string target = url.str().substr(0, url.str().find('#'));

  std::unique_ptr<curl_slist, CurlListDeleter> headers(
      curl_slist_append(nullptr, "Accept: */*"));
  std::string body;

  // Options of an earlier download must not leak into this one; the caches stay.
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  // An empty proxy is a direct connection and also overrides http_proxy and friends.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  // A download that starts on https stays on https: a redirect may not move it down to
  // plain http, where anyone on the way could swap the picture.
  const bool secure = toLower(textLeft(url, 5)) == Text("https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  // Every download is its own exchange: the connection closes with the request.
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, activeTimeouts().connectSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, activeTimeouts().stallSeconds);
  const std::string& trusted = caFile.empty() ? trustedCaFile() : caFile;
  if (!trusted.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, trusted.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendToBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);

  // The result is not examined: a failed transfer returns what arrived before it failed.
  curl_easy_perform(curl);

  // The handle must not point at this call's header list and body once they are gone.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
  return Bytes(std::move(body));
}

}  // namespace larkbox
