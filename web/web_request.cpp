#include "web/web_request.h"

#include <curl/curl.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "web/request_text.h"
#include "web/timeouts.h"
#include "web/tls_trust.h"
#include "web/url_parts.h"

namespace larkbox {

namespace {

struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

// Redirect hops followed before the transfer gives up, as browsers do.
constexpr long kMaxRedirects = 20;
// Body bytes handed over per write call; larger blocks mean fewer calls on big bodies.
constexpr long kReceiveBufferBytes = 512L * 1024;
// A Content-Length up to this size is reserved at once, so that a large body is not
// copied again and again as it grows; a larger claim grows the buffer as bytes arrive.
constexpr curl_off_t kMaxReserveBytes = 256LL * 1024 * 1024;

// Appends one line to a curl list; false when memory ran out.
bool appendLine(CurlList& list, const char* line) {
  curl_slist* longer = curl_slist_append(list.get(), line);
  if (longer == nullptr) return false;
  static_cast<void>(list.release());  // the same list, now one line longer
  list.reset(longer);
  return true;
}

// Asks the kernel to back a large body buffer with huge pages: touching tens of MiB of
// fresh memory page by page costs more than receiving them on loopback, and on some
// virtual machines many times more. Only a hint; nothing changes where it is not given.
void adviseHugePages(std::string& buffer) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
  if (buffer.capacity() < 2 * kHugePage) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + buffer.capacity()) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  static_cast<void>(buffer);
#endif
}

// Makes room for more body bytes: the announced length at once when it is known (up to
// kMaxReserveBytes), else doubling, so that a large body is copied a bounded number of
// times however it arrives.
void makeRoom(std::string& body, std::size_t more, curl_off_t announced) {
  const std::size_t needed = body.size() + more;
  if (needed <= body.capacity()) return;
  std::size_t target = std::max(needed, body.capacity() * 2);
  if (body.empty() && announced > 0) {
    target = std::max(needed, static_cast<std::size_t>(std::min(announced, kMaxReserveBytes)));
  }
  body.reserve(target);
  adviseHugePages(body);
}

CURL* newEasyHandle() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return initialised ? curl_easy_init() : nullptr;
}

// What one transfer received. The callbacks run inside curl_easy_perform and must not
// let an exception escape into C code: a failed append aborts the transfer instead.
struct Received final {
  using Clock = std::chrono::steady_clock;

  CURL* handle = nullptr;
  std::string body;
  HeaderBlock headers;
  // When a byte last moved either way; the stall limit counts from here.
  Clock::time_point lastActivity = Clock::now();
  curl_off_t uploaded = 0;
  std::chrono::seconds stallLimit{kStallTimeoutSeconds};
};

size_t onBodyBytes(char* data, size_t size, size_t count, void* user) noexcept {
  auto* received = static_cast<Received*>(user);
  const size_t bytes = size * count;
  try {
    curl_off_t announced = -1;
    if (received->body.empty()) {
      curl_easy_getinfo(received->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    }
    makeRoom(received->body, bytes, announced);
    received->body.append(data, bytes);
    received->lastActivity = Received::Clock::now();
  } catch (...) {
    return 0;
  }
  return bytes;
}

size_t onHeaderLine(char* data, size_t size, size_t count, void* user) noexcept {
  auto* received = static_cast<Received*>(user);
  const size_t bytes = size * count;
  try {
    received->headers.addLine(std::string_view(data, bytes));
    received->lastActivity = Received::Clock::now();
  } catch (...) {
    return 0;
  }
  return bytes;
}

// Called by curl about once a second even when nothing moves: ends a transfer that has
// been silent for the stall limit. (curl's own low-speed check averages over a window
// and would let a stall after a burst of bytes run several seconds longer.)
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploadedNow) noexcept {
  auto* received = static_cast<Received*>(user);
  const auto now = Received::Clock::now();
  if (uploadedNow != received->uploaded) {
    received->uploaded = uploadedNow;
    received->lastActivity = now;
  }
  return now - received->lastActivity >= received->stallLimit ? 1 : 0;
}

// The URL curl is given: scheme, the host and port as our own rules found them, and
// the path in a form a request line can carry.
std::string transferUrl(bool secure, const Text& host, int port, const Text& path) {
  std::string url = secure ? "https://" : "http://";
  url += host.str();
  url += ':';
  url += std::to_string(port);
  url += requestLinePath(path);
  return url;
}

// Sets up and runs one exchange. Whatever fails on the way, the caller gets what has
// arrived; the failure itself is not reported.
void runTransfer(CURL* curl, const std::string& url, const std::string& verb, bool sendBody,
                 const Bytes& body, const Text& agent, curl_slist* headerLines,
                 bool followRedirects, const std::string& proxyServer, Received& received) {
  received.handle = curl;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // The path goes out as given: no "../" folding.
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // An http page may redirect to https; an https page is never followed down to plain
  // http (the client this routine was designed around refuses that hop unless told to
  // ignore it, and no such flag is set). A refused hop ends the exchange with the
  // redirect's own header block, so the caller still learns its Location.
  const bool secure = url.rfind("https://", 0) == 0;
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);

  // An empty proxy switches off the proxy variables of the environment as well.
  curl_easy_setopt(curl, CURLOPT_PROXY, proxyServer.c_str());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "");

  const Timeouts& limits = activeTimeouts();
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
  // The stall clock starts with the transfer, so the connect limit must be the shorter.
  received.stallLimit = std::chrono::seconds(limits.stallSeconds);
  received.lastActivity = Received::Clock::now();
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &received);

  if (!trustedCaFile().empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, trustedCaFile().c_str());

  // curl adds a User-Agent line only when the header lines hold none, and none at all
  // for an empty agent.
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerLines);

  if (sendBody) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    if (verb != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }

  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBodyBytes);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeaderLine);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &received);

  // The result is deliberately not looked at: a broken or timed-out transfer returns
  // the bytes that came, and a missing header block shows as blank raw headers.
  (void)curl_easy_perform(curl);
}

}  // namespace

Bytes webRequest(const Text& url, int method, const Text& postText, Text* cookies,
                 Text* returnedCookies, Text* headers, Text* returnedLocation, bool noRedirect,
                 Bytes* postBytes, const std::optional<Text>& proxy, Text* rawHeaders) {
  const std::string verb = method == kMethodPost ? "POST" : "GET";
  const Text givenHeaders = headers != nullptr ? *headers : Text();
  const Text givenCookies = cookies != nullptr ? *cookies : Text();
  const Text agent = userAgentFor(givenHeaders);

  // Session and connection: nothing of the caller's has been touched when these fail.
  const CurlEasy curl(newEasyHandle());
  if (!curl) return {};
  const Text host = urlHost(url);
  int port = urlPort(url);
  if (host.empty() || port < 0 || port > 65535) return {};
  const bool secure = compareText(textLeft(toLower(url), 5), "https") == 0;
  if (port == 0) port = secure ? 443 : 80;  // no port number: the scheme's own

  // Only plain http goes through the proxy of an "http=" list; https, and an "http="
  // entry without a server, connect directly.
  std::string proxyServer;
  if (proxy.has_value() && !secure) proxyServer = proxy->str();

  // The request: its header lines are the last thing that can fail before sending.
  const Text headerText = requestHeaderText(givenHeaders, url, givenCookies);
  CurlList headerLines;
  for (const std::string& line : requestHeaderLines(headerText)) {
    if (!appendLine(headerLines, line.c_str())) return {};
  }
  // Lines curl would otherwise add of its own accord: a second Accept, a Content-Type
  // for bodies, and "Expect: 100-continue" for large ones. A name with nothing after the
  // colon only suppresses; it is not sent.
  for (const char* suppressed : {"Accept:", "Content-Type:", "Expect:"}) {
    if (!appendLine(headerLines, suppressed)) return {};
  }

  if (headers != nullptr) *headers = headerText;

  const bool sendBody = method != kMethodGet;
  Bytes body;
  if (sendBody) {
    body = postBytes != nullptr ? *postBytes : Bytes();
    if (body.empty()) {
      body = textToBytes(postText);
      if (postBytes != nullptr) *postBytes = body;
    }
  }

  Received received;
  // A host text that cannot be a host name fails like a name look-up would: at sending.
  if (isPlainHostName(host)) {
    runTransfer(curl.get(), transferUrl(secure, host, port, urlPath(url)), verb, sendBody, body,
                agent, headerLines.get(), !noRedirect, proxyServer, received);
  }

  const Text raw = received.headers.rawHeaders();
  if (rawHeaders != nullptr) *rawHeaders = raw;

  Text localLocation;
  Text localReturnedCookies;
  Text localCookies;
  readResponseHeaders(raw, returnedLocation != nullptr ? *returnedLocation : localLocation,
                      returnedCookies != nullptr ? *returnedCookies : localReturnedCookies,
                      cookies != nullptr ? *cookies : localCookies);
  return Bytes(std::move(received.body));
}

Text webRequestText(const Text& url, int method, const Text& postText, Text* cookies,
                    Text* returnedCookies, Text* headers, Text* returnedLocation,
                    bool noRedirect, Bytes* postBytes, const std::optional<Text>& proxy,
                    Text* rawHeaders) {
  const Bytes body = webRequest(url, method, postText, cookies, returnedCookies, headers,
                                returnedLocation, noRedirect, postBytes,
                                proxy.value_or(Text()), rawHeaders);
  return bytesToText(body);
}

}  // namespace larkbox
