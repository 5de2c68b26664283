// The transfer on libcurl. Each transfer drives one easy handle through a multi handle
// of its own, so that its wait can be woken from another thread (cancellation) and
// every limit is checked while it waits. Redirects are followed here, hop by hop,
// rather than by curl, so that each hop is checked against the redirect rule before
// anything is sent to its target.
#include <curl/curl.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/ascii.h"
#include "web/curl_header_block.h"
#include "web/curl_kept_handles.h"
#include "web/curl_library.h"
#include "web/redirect_rule.h"
#include "web/request_text.h"
#include "web/tls_trust.h"
#include "web/transfer.h"

namespace larkbox {
namespace {

using Clock = std::chrono::steady_clock;

struct EasyDeleter {
  void operator()(CURL* handle) const { curl().easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl().slist_free_all(list); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl().url_cleanup(url); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

// Body bytes handed over per write call; larger blocks mean fewer calls on big bodies.
constexpr long kReceiveBufferBytes = 512L * 1024;
// The longest a wait sleeps before the limits are looked at again. Cancellation does
// not wait for it: it wakes the poll.
constexpr int kPollMilliseconds = 100;

// Asks the kernel to back a large body buffer with huge pages: touching tens of MiB of
// fresh memory page by page costs more than receiving them on loopback, and on some
// virtual machines many times more. Only a hint.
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

// The state the callbacks share with the loop. No exception may leave a callback into
// curl: a failed append stops the transfer instead.
struct Exchange final {
  explicit Exchange(const TransferRequest& request)
      : limits(request.limits), started(Clock::now()), lastActivity(started) {}

  const ExchangeLimits limits;
  CURL* easy = nullptr;
  const Clock::time_point started;
  Clock::time_point lastActivity;
  curl_off_t uploaded = 0;
  // The last hop's connection is still open in the multi handle's cache, for the next.
  bool connectionKept = false;
  std::string body;
  HeaderBlock headers;
  std::size_t headerBytes = 0;
  // Set by a callback that refused more bytes.
  TransferEnd stoppedBy = TransferEnd::Complete;
  bool stopped = false;

  void stop(TransferEnd reason) {
    stopped = true;
    stoppedBy = reason;
  }
};

// Room for more body bytes: the announced length at once when known (never more than
// the body limit), else doubling, so a body is copied a bounded number of times.
void makeRoom(Exchange& exchange, std::size_t more) {
  std::string& body = exchange.body;
  const std::size_t needed = body.size() + more;
  if (needed <= body.capacity()) return;
  std::size_t target = std::max(needed, body.capacity() * 2);
  if (body.empty()) {
    curl_off_t announced = -1;
    curl().easy_getinfo(exchange.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced > 0) target = std::max(needed, static_cast<std::size_t>(announced));
  }
  body.reserve(std::min(target, std::max(needed, exchange.limits.maxBodyBytes)));
  adviseHugePages(body);
}

size_t onBodyBytes(char* data, size_t size, size_t count, void* user) noexcept {
  auto* exchange = static_cast<Exchange*>(user);
  const size_t bytes = size * count;
  try {
    exchange->lastActivity = Clock::now();
    const std::size_t room = exchange->limits.maxBodyBytes - exchange->body.size();
    if (bytes > room) {
      exchange->body.append(data, room);
      exchange->stop(TransferEnd::BodyCapped);
      return 0;
    }
    makeRoom(*exchange, bytes);
    exchange->body.append(data, bytes);
  } catch (...) {
    exchange->stop(TransferEnd::Failed);
    return 0;
  }
  return bytes;
}

size_t onHeaderLine(char* data, size_t size, size_t count, void* user) noexcept {
  auto* exchange = static_cast<Exchange*>(user);
  const size_t bytes = size * count;
  try {
    exchange->lastActivity = Clock::now();
    exchange->headerBytes += bytes;
    if (exchange->headerBytes > exchange->limits.maxHeaderBytes) {
      exchange->stop(TransferEnd::HeadersCapped);
      return 0;
    }
    exchange->headers.addLine(std::string_view(data, bytes));
  } catch (...) {
    exchange->stop(TransferEnd::Failed);
    return 0;
  }
  return bytes;
}

// Scheme, host and port of an absolute URL, as curl reads it.
struct Target final {
  bool secure = false;
  std::string host;
  long port = 0;
};

bool readTarget(const std::string& url, Target& target) {
  const std::unique_ptr<CURLU, UrlDeleter> parsed(curl().url());
  if (!parsed || curl().url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return false;
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  const bool read =
      curl().url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl().url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl().url_get(parsed.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK;
  if (read) {
    const std::string name = scheme;
    target.secure = name == "https";
    target.host = asciiLowered(host);
    target.port = std::strtol(port, nullptr, 10);
    if (name != "http" && name != "https") return false;
  }
  curl().free(scheme);
  curl().free(host);
  curl().free(port);
  return read;
}

// Points the handle at a hop's URL, with the proxy that scheme takes.
void aimAt(CURL* easy, const std::string& url, bool secure, const TransferRequest& request) {
  curl().easy_setopt(easy, CURLOPT_URL, url.c_str());
  // An empty proxy is a direct connection and also switches off the environment's
  // proxy variables; only plain http goes through the caller's proxy.
  curl().easy_setopt(easy, CURLOPT_PROXY, secure ? "" : request.httpProxy.c_str());
}

// Only a GET without body goes over a kept connection: curl sends a request once more
// on a new connection when a reused one closes before any answer, and a POST must
// never be sent twice.
bool keepsConnection(const TransferRequest& request) {
  return request.keepConnection && request.verb == "GET" && !request.sendBody;
}

// "scheme://host:port", the key of the kept connections.
std::string originOf(const Target& target) {
  return (target.secure ? "https://" : "http://") + target.host + ":" + std::to_string(target.port);
}

void setUp(CURL* easy, const TransferRequest& request, curl_slist* headerLines, Exchange& exchange,
           const std::string& caFile) {
  exchange.easy = easy;
  curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // The path goes out as given: no "../" folding.
  curl().easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
  curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl().easy_setopt(
      easy, CURLOPT_HTTP_VERSION,
      static_cast<long>(request.version == HttpVersion::Http10 ? CURL_HTTP_VERSION_1_0
                                                               : CURL_HTTP_VERSION_1_1));
  curl().easy_setopt(easy, CURLOPT_NOPROXY, "");
  curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, request.limits.connectSeconds);
  if (!caFile.empty()) curl().easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
  if (request.shareProcessCaches) curl().easy_setopt(easy, CURLOPT_SHARE, processShare());
  if (keepsConnection(request)) {
    // curl reuses no connection that has been idle longer, should the pool's closing
    // thread not have closed it yet.
    curl().easy_setopt(easy, CURLOPT_MAXAGE_CONN, request.limits.idleSeconds);
  } else if (request.shareProcessCaches) {
    // Each download is its own exchange: the connection closes with it.
    curl().easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  }
  // curl adds a User-Agent line only when the header lines hold none, and none at all
  // for an empty agent.
  curl().easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str());
  curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headerLines);
  // curl adds the line and decodes what the answer says it coded; the write callback
  // (and so the body limit) sees decoded bytes.
  if (request.acceptEncoding == AcceptEncoding::Gzip)
    curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");
  if (request.sendBody) {
    curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
    curl().easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    if (request.verb != "POST")
      curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.verb.c_str());
  } else {
    curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    if (request.verb != "GET")
      curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.verb.c_str());
  }
  curl().easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBodyBytes);
  curl().easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
  curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeaderLine);
  curl().easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
}

// A redirected request that does not keep its method and body (keepsMethodAndBody).
void turnIntoGet(CURL* easy) {
  curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
  curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
}

// Runs one hop until it ends, a limit strikes or the token fires.
TransferEnd performHop(CURLM* multi, CURL* easy, Exchange& exchange, const CancelToken* cancel) {
  if (curl().multi_add_handle(multi, easy) != CURLM_OK) return TransferEnd::Failed;
  TransferEnd end = TransferEnd::Failed;
  const auto deadline = exchange.started + std::chrono::seconds(exchange.limits.deadlineSeconds);
  const auto stall = std::chrono::seconds(exchange.limits.stallSeconds);
  for (;;) {
    int running = 0;
    curl().multi_perform(multi, &running);
    if (exchange.stopped) {
      end = exchange.stoppedBy;
      break;
    }
    if (running == 0) {
      int left = 0;
      CURLcode code = CURLE_OK;
      while (CURLMsg* message = curl().multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE) code = message->data.result;
      }
      end = code == CURLE_OK                   ? TransferEnd::Complete
            : code == CURLE_OPERATION_TIMEDOUT ? TransferEnd::TimedOut
                                               : TransferEnd::Failed;
      break;
    }
    if (cancel != nullptr && cancel->cancelled()) {
      end = TransferEnd::Cancelled;
      break;
    }
    const auto now = Clock::now();
    curl_off_t uploaded = 0;
    curl().easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    if (uploaded != exchange.uploaded) {
      exchange.uploaded = uploaded;
      exchange.lastActivity = now;
    }
    if (now >= deadline || now - exchange.lastActivity >= stall) {
      end = TransferEnd::TimedOut;
      break;
    }
    const auto untilDeadline =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
    curl().multi_poll(multi, nullptr, 0,
                      static_cast<int>(std::min<long long>(kPollMilliseconds, untilDeadline)),
                      nullptr);
  }
  // Asked while the transfer is still the multi handle's: curl knows its connection only
  // then, and says CURL_SOCKET_BAD for one it closed (or the server did).
  curl_socket_t socket = CURL_SOCKET_BAD;
  exchange.connectionKept = curl().easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
                            socket != CURL_SOCKET_BAD;
  curl().multi_remove_handle(multi, easy);
  return end;
}

// Runs the hops of the exchange, following redirects by the rule. The token wakes the
// multi handle's poll only while this runs: the handle may serve another exchange
// afterwards.
void followHops(CURLM* multi, CURL* easy, const TransferRequest& request, const Target& first,
                Exchange& exchange, CancelToken* cancel, TransferResult& result) {
  const CancelToken::Registration wake(cancel, [multi] { curl().multi_wakeup(multi); });
  Target current = first;
  std::string url = request.url;
  for (int hop = 0;; ++hop) {
    aimAt(easy, url, current.secure, request);
    exchange.body.clear();
    result.end = performHop(multi, easy, exchange, cancel);
    long status = 0;
    curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    result.status = static_cast<int>(status);
    if (result.end != TransferEnd::Complete || !isFollowedStatus(result.status)) return;

    const char* location = nullptr;
    curl().easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    if (location == nullptr || request.redirects == RedirectRule::Never) return;
    Target next;
    if (!readTarget(location, next) || hop >= request.maxRedirects ||
        !mayFollowRedirect(request.redirects, first, current, next)) {
      result.end = TransferEnd::RedirectRefused;
      return;
    }
    url = location;
    current = next;
    if (!keepsMethodAndBody(result.status)) turnIntoGet(easy);
  }
}

}  // namespace

TransferResult runTransfer(const TransferRequest& request, CancelToken* cancel) {
  TransferResult result;
  if (cancel != nullptr && cancel->cancelled()) {
    result.end = TransferEnd::Cancelled;
    return result;
  }
  if (curlLibrary() == nullptr) return result;
  Target first;
  if (!readTarget(request.url, first)) return result;

  const bool kept = keepsConnection(request);
  const Easy easy(curl().easy_init());
  OwnedMulti multi(kept ? takeKeptMulti(originOf(first)) : OwnedMulti(curl().multi_init()));
  if (!easy || !multi) return result;
  // After the request's own lines, the lines curl would otherwise add of its own
  // accord: an Accept, a Content-Type for bodies, and "Expect: 100-continue" for large
  // ones. A name with nothing after the colon only suppresses; it is not sent.
  std::vector<std::string> lines = request.headerLines;
  for (const char* suppressed : {"Accept:", "Content-Type:", "Expect:"})
    lines.emplace_back(suppressed);
  List headerLines;
  for (const std::string& line : lines) {
    curl_slist* longer = curl().slist_append(headerLines.get(), line.c_str());
    if (longer == nullptr) return result;
    static_cast<void>(headerLines.release());  // the same list, now one line longer
    headerLines.reset(longer);
  }

  Exchange exchange(request);
  setUp(easy.get(), request, headerLines.get(), exchange, trustedCaFile());
  followHops(multi.get(), easy.get(), request, first, exchange, cancel, result);
  result.body = std::move(exchange.body);
  result.headerBlock = exchange.headers.block();
  // An exchange that ended early has had its connection closed by curl, and a server may
  // close its own: a handle is kept only with an open connection in it.
  if (kept && exchange.connectionKept)
    keepMulti(std::move(multi), originOf(first), std::chrono::seconds(request.limits.idleSeconds));
  return result;
}

void closeKeptConnections() { closeIdleMultis(); }

int idleKeptConnections(const std::string& url) {
  Target target;
  return readTarget(url, target) ? idleMultisFor(originOf(target)) : 0;
}

}  // namespace larkbox
