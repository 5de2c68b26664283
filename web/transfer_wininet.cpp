// The transfer on WinINet, the system's HTTP client.
//
// WinINet's calls block, and closing a handle is the only way to end one early; under
// Wine even that does not wake a call already waiting (the handle's object lives until
// the call returns). So each exchange runs on a worker thread of its own while the
// calling thread waits for it to finish, for the token to fire, or for a limit to
// strike. When the caller gives up it takes what had arrived, closes the request handle
// (which aborts the waiting call on Windows) and returns; the worker then ends by
// itself within WinINet's own time-outs, which are set to the connect and stall
// limits, and frees its handles.
//
// Redirects are followed here, hop by hop (INTERNET_FLAG_NO_AUTO_REDIRECT), so that
// each is checked against the redirect rule before anything is sent to its target.
// What WinINet adds to the request, and where it cannot keep a limit, is in
// docs/notes/web.md.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "web/bundle_trust_windows.h"
#include "web/redirect_rule.h"
#include "web/tls_trust.h"
#include "web/transfer.h"

namespace larkbox {
namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kReadBlockBytes = 64 * 1024;
// The longest the caller sleeps before it looks at the limits again; the worker and
// the token wake it sooner.
constexpr auto kWakeInterval = std::chrono::milliseconds(100);

struct HandleCloser {
  void operator()(void* handle) const { InternetCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

enum class Phase {
  Connecting,  // name look-up, connect and TLS handshake of a hop: the connect limit
  Sending,     // WinINet writes the request; its send time-out watches the upload
  Receiving,   // waiting for and reading the answer: the stall limit
};

// What the worker and the waiting caller share; every field under `lock`. It is also
// the context of WinINet's status callbacks, so it lives as long as either side
// holds it.
struct Exchange final {
  explicit Exchange(const ExchangeLimits& chosen) : limits(chosen) {}

  const ExchangeLimits limits;
  const Clock::time_point started = Clock::now();
  std::shared_ptr<const BundleTrust> bundle;  // set before the first hop, then fixed

  std::mutex lock;
  std::condition_variable changed;
  Phase phase = Phase::Connecting;
  Clock::time_point phaseStarted = started;
  Clock::time_point lastActivity = started;
  bool secureHop = false;
  std::wstring hopHost;
  bool untrusted = false;
  HINTERNET request = nullptr;  // the open request of the hop, for the caller to close
  std::string body;
  std::string headerBlock;
  int status = 0;
  bool abandoned = false;  // the caller has returned; the worker only cleans up
  bool finished = false;
  TransferEnd end = TransferEnd::Failed;

  void enter(Phase next) {
    phase = next;
    phaseStarted = lastActivity = Clock::now();
    changed.notify_all();
  }
};

// Scheme, host, port, credentials and object name of an absolute URL.
struct Target final {
  bool secure = false;
  std::string host;  // lower case
  INTERNET_PORT port = 0;
  std::string user;
  std::string password;
  std::string object;  // path and query
};

bool readTarget(const std::string& url, Target& target) {
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  // Non-zero lengths with null pointers: the parts are returned as pointers into url.
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUserNameLength = 1;
  parts.dwPasswordLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
  if (url.empty() || !InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
    return false;
  }
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
  if (parts.lpszHostName == nullptr || parts.dwHostNameLength == 0) return false;
  const auto piece = [](const char* at, DWORD length) {
    return at == nullptr ? std::string() : std::string(at, length);
  };
  target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  target.host = piece(parts.lpszHostName, parts.dwHostNameLength);
  for (char& c : target.host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  target.port = parts.nPort;
  target.user = piece(parts.lpszUserName, parts.dwUserNameLength);
  target.password = piece(parts.lpszPassword, parts.dwPasswordLength);
  target.object = piece(parts.lpszUrlPath, parts.dwUrlPathLength) +
                  piece(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (target.object.empty()) target.object = "/";
  return true;
}

bool isFollowedStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(prefix[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

// Whether WinINet can send a line as it stands: a name, a colon and a value. A name
// with nothing after the colon would make WinINet delete the header of that name, and
// a line without a colon would make it drop every line after it.
bool isSendableLine(const std::string& line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  return line.find_first_not_of(" \t", colon + 1) != std::string::npos;
}

// The header text handed to HttpSendRequest. WinINet puts its own Host, Content-Length
// and User-Agent lines first; for a verb other than GET, INTERNET_FLAG_NO_CACHE_WRITE
// also makes it add "Cache-Control: no-cache", which an empty line of that name
// removes again (a caller's own Cache-Control line replaces it anyway).
std::string headerText(const std::string& verb, const std::vector<std::string>& lines) {
  std::string text;
  const bool callerCacheControl = std::any_of(
      lines.begin(), lines.end(),
      [](const std::string& line) { return startsWithIgnoringCase(line, "Cache-Control:"); });
  if (verb != "GET" && !callerCacheControl) text += "Cache-Control:\r\n";
  for (const std::string& line : lines) {
    if (isSendableLine(line)) text += line + "\r\n";
  }
  return text;
}

std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The status callback: marks progress for the limits, and checks the server's
// certificate chain against our own bundle once the TLS handshake is done, before
// anything is read. It runs on the worker's thread inside WinINet's calls, so it never
// throws and only takes the exchange's lock briefly.
void CALLBACK onStatus(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
  if (context == 0) return;
  auto* exchange = reinterpret_cast<Exchange*>(context);
  switch (status) {
    case INTERNET_STATUS_SENDING_REQUEST: {
      bool untrusted = false;
      bool secure = false;
      std::wstring host;
      {
        const std::lock_guard<std::mutex> guard(exchange->lock);
        secure = exchange->secureHop;
        host = exchange->hopHost;
      }
      if (secure && exchange->bundle) {
        PCCERT_CHAIN_CONTEXT chain = nullptr;
        DWORD size = sizeof chain;
        untrusted = !InternetQueryOptionA(handle, INTERNET_OPTION_SERVER_CERT_CHAIN_CONTEXT, &chain,
                                          &size) ||
                    !exchange->bundle->trusts(chain, host);
        if (chain != nullptr) CertFreeCertificateChain(chain);
      }
      const std::lock_guard<std::mutex> guard(exchange->lock);
      exchange->untrusted = exchange->untrusted || untrusted;
      exchange->enter(Phase::Sending);
      break;
    }
    case INTERNET_STATUS_REQUEST_SENT: {
      const std::lock_guard<std::mutex> guard(exchange->lock);
      exchange->enter(Phase::Receiving);
      break;
    }
    case INTERNET_STATUS_RECEIVING_RESPONSE:
    case INTERNET_STATUS_RESPONSE_RECEIVED: {
      const std::lock_guard<std::mutex> guard(exchange->lock);
      exchange->lastActivity = Clock::now();
      break;
    }
    default:
      break;
  }
}

// Sets WinINet's own time-outs to our limits, so that a worker the caller has left
// ends by itself.
void setTimeouts(HINTERNET handle, const ExchangeLimits& limits) {
  const auto milliseconds = [](long seconds) {
    return static_cast<DWORD>(std::clamp<long>(seconds, 1, 3600) * 1000);
  };
  DWORD connect = milliseconds(limits.connectSeconds);
  DWORD stall = milliseconds(limits.stallSeconds);
  InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  InternetSetOptionA(handle, INTERNET_OPTION_SEND_TIMEOUT, &stall, sizeof stall);
  InternetSetOptionA(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &stall, sizeof stall);
  DWORD retries = 1;
  InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_RETRIES, &retries, sizeof retries);
}

std::string queryText(HINTERNET request, DWORD what) {
  std::string text(1024, '\0');
  for (int attempt = 0; attempt < 8; ++attempt) {
    DWORD size = static_cast<DWORD>(text.size());
    if (HttpQueryInfoA(request, what, text.data(), &size, nullptr)) {
      text.resize(size);
      return text;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::string();
    text.resize(static_cast<std::size_t>(size) + 1);
  }
  return std::string();
}

int queryStatus(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                      nullptr)) {
    return 0;
  }
  return static_cast<int>(status);
}

// The absolute URL a Location value names, relative to the current one.
std::string resolveLocation(const std::string& base, const std::string& location) {
  std::string combined(base.size() + location.size() + 64, '\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = static_cast<DWORD>(combined.size());
    if (InternetCombineUrlA(base.c_str(), location.c_str(), combined.data(), &size,
                            ICU_NO_ENCODE | ICU_NO_META)) {
      combined.resize(size);
      return combined;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::string();
    combined.resize(static_cast<std::size_t>(size) + 1);
  }
  return std::string();
}

// The worker's side of one exchange: sessions, hops, reading.
class Worker final {
 public:
  Worker(std::shared_ptr<Exchange> exchange, TransferRequest request)
      : exchange_(std::move(exchange)), request_(std::move(request)) {}

  // No exception may end the thread: a failure inside ends the exchange as failed.
  void run() noexcept {
    TransferEnd end = TransferEnd::Failed;
    try {
      end = exchange();
    } catch (...) {
      end = TransferEnd::Failed;
    }
    publish(end);
  }

 private:
  enum class HopOutcome { Answer, Follow };

  TransferEnd exchange() {
    Target first;
    if (!readTarget(request_.url, first)) return TransferEnd::Failed;
    Target current = first;
    std::string url = request_.url;
    std::string verb = request_.verb;
    bool sendBody = request_.sendBody;
    for (int hop = 0;; ++hop) {
      std::string location;
      TransferEnd end = TransferEnd::Complete;
      const HopOutcome outcome = runHop(current, verb, sendBody, location, end);
      if (outcome == HopOutcome::Answer) return end;
      Target next;
      const std::string nextUrl = resolveLocation(url, location);
      if (nextUrl.empty() || !readTarget(nextUrl, next) || hop >= request_.maxRedirects ||
          !mayFollowRedirect(request_.redirects, first, current, next)) {
        // The redirect's own response, kept by its hop, is the answer.
        return TransferEnd::RedirectRefused;
      }
      // 301, 302 and 303 turn a request with a body into a GET without one, as
      // browsers do; 307 and 308 keep both.
      if (lastStatus_ != 307 && lastStatus_ != 308) {
        verb = "GET";
        sendBody = false;
      }
      url = nextUrl;
      current = next;
    }
  }

  HINTERNET sessionFor(const Target& target) {
    const bool viaProxy = !target.secure && !request_.httpProxy.empty();
    Handle& session = viaProxy ? proxySession_ : directSession_;
    if (!session) {
      // An empty agent sends no User-Agent line (an empty text would send an empty one).
      const char* agent = request_.userAgent.empty() ? nullptr : request_.userAgent.c_str();
      // DIRECT never consults the system's proxy settings; the proxy list names ours
      // for plain http only, with nothing bypassed.
      const std::string proxyList = "http=" + request_.httpProxy;
      session.reset(viaProxy
                        ? InternetOpenA(agent, INTERNET_OPEN_TYPE_PROXY, proxyList.c_str(), "", 0)
                        : InternetOpenA(agent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
      if (session) InternetSetStatusCallbackA(session.get(), onStatus);
    }
    return session.get();
  }

  // Sends one request and reads its answer, unless it is a redirect to follow.
  HopOutcome runHop(const Target& target, const std::string& verb, bool sendBody,
                    std::string& location, TransferEnd& end) {
    end = TransferEnd::Failed;
    {
      const std::lock_guard<std::mutex> guard(exchange_->lock);
      if (exchange_->abandoned) return HopOutcome::Answer;
      exchange_->secureHop = target.secure;
      exchange_->hopHost = widen(target.host);
      exchange_->untrusted = false;
      exchange_->body.clear();
      exchange_->headerBlock.clear();
      exchange_->status = 0;
      exchange_->enter(Phase::Connecting);
    }
    HINTERNET session = sessionFor(target);
    if (session == nullptr) return HopOutcome::Answer;
    const auto context = reinterpret_cast<DWORD_PTR>(exchange_.get());
    const Handle connection(
        InternetConnectA(session, target.host.c_str(), target.port,
                         target.user.empty() ? nullptr : target.user.c_str(),
                         target.password.empty() ? nullptr : target.password.c_str(),
                         INTERNET_SERVICE_HTTP, 0, context));
    if (!connection) return HopOutcome::Answer;

    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES |
                  INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_UI;
    if (target.secure) flags |= INTERNET_FLAG_SECURE;
    const char* version = request_.version == HttpVersion::Http10 ? "HTTP/1.0" : "HTTP/1.1";
    HINTERNET request = HttpOpenRequestA(connection.get(), verb.c_str(), target.object.c_str(),
                                         version, nullptr, nullptr, flags, context);
    if (request == nullptr) return HopOutcome::Answer;
    {
      const std::lock_guard<std::mutex> guard(exchange_->lock);
      exchange_->request = request;
    }
    const HopOutcome outcome = exchangeOn(request, target, verb, sendBody, location, end);
    // The answer is the caller's before the handles close: closing may take long, as
    // WinINet may first read what is left of an announced body to keep the
    // connection.
    if (outcome == HopOutcome::Answer) publish(end);
    releaseRequest(request);
    return outcome;
  }

  // Hands the result to the caller once; from then on the worker only cleans up.
  void publish(TransferEnd end) {
    const std::lock_guard<std::mutex> guard(exchange_->lock);
    if (exchange_->finished) return;
    exchange_->end = end;
    exchange_->finished = true;
    exchange_->changed.notify_all();
  }

  HopOutcome exchangeOn(HINTERNET request, const Target& target, const std::string& verb,
                        bool sendBody, std::string& location, TransferEnd& end) {
    setTimeouts(request, request_.limits);
    if (target.secure && exchange_->bundle) {
      // Our bundle decides about the root (onStatus); WinINet still checks the name
      // and the dates.
      DWORD security = 0;
      DWORD size = sizeof security;
      InternetQueryOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &security, &size);
      security |= SECURITY_FLAG_IGNORE_UNKNOWN_CA;
      InternetSetOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &security, sizeof security);
    }

    const std::string headers = headerText(verb, request_.headerLines);
    void* body = nullptr;
    DWORD bodySize = 0;
    if (sendBody && !request_.body.empty()) {
      body = const_cast<char*>(request_.body.data());
      bodySize = static_cast<DWORD>(request_.body.size());
    }
    const BOOL sent = HttpSendRequestA(request, headers.empty() ? nullptr : headers.c_str(),
                                       static_cast<DWORD>(headers.size()), body, bodySize);
    const DWORD error = sent ? ERROR_SUCCESS : GetLastError();
    {
      const std::lock_guard<std::mutex> guard(exchange_->lock);
      if (exchange_->abandoned) return HopOutcome::Answer;
      if (exchange_->untrusted) return HopOutcome::Answer;  // nothing of it is kept
      exchange_->enter(Phase::Receiving);
    }
    if (!sent) {
      end = error == ERROR_INTERNET_TIMEOUT ? TransferEnd::TimedOut : TransferEnd::Failed;
      return HopOutcome::Answer;
    }

    const std::string block = queryText(request, HTTP_QUERY_RAW_HEADERS_CRLF);
    lastStatus_ = queryStatus(request);
    {
      const std::lock_guard<std::mutex> guard(exchange_->lock);
      if (exchange_->abandoned) return HopOutcome::Answer;
      exchange_->status = lastStatus_;
      if (block.size() > request_.limits.maxHeaderBytes) {
        end = TransferEnd::HeadersCapped;
        return HopOutcome::Answer;
      }
      exchange_->headerBlock = block;
    }
    if (isFollowedStatus(lastStatus_) && request_.redirects != RedirectRule::Never) {
      location = queryText(request, HTTP_QUERY_LOCATION);
      if (!location.empty()) {
        // The redirect's body is only wanted when the hop is refused: read it now, so
        // that the refused case answers with it.
        readBody(request, end);
        return HopOutcome::Follow;
      }
    }
    readBody(request, end);
    return HopOutcome::Answer;
  }

  // Reads the body of the hop into the exchange, at most the body limit.
  void readBody(HINTERNET request, TransferEnd& end) {
    const std::string announced = queryText(request, HTTP_QUERY_CONTENT_LENGTH);
    const unsigned long long length = std::strtoull(announced.c_str(), nullptr, 10);
    {
      const std::lock_guard<std::mutex> guard(exchange_->lock);
      if (length > 0) {
        exchange_->body.reserve(static_cast<std::size_t>(
            std::min<unsigned long long>(length, request_.limits.maxBodyBytes)));
      }
    }
    std::vector<char> block(kReadBlockBytes);
    for (;;) {
      // Asking first what has arrived lets each read return at once with it: a read of
      // a whole block would wait until the block is full, and bytes that trickle in
      // would only reach the exchange when the block does.
      DWORD available = 0;
      BOOL read = InternetQueryDataAvailable(request, &available, 0, 0);
      DWORD got = 0;
      if (read && available > 0) {
        read = InternetReadFile(request, block.data(), std::min(available, kReadBlockBytes), &got);
      }
      const DWORD error = read ? ERROR_SUCCESS : GetLastError();
      const std::lock_guard<std::mutex> guard(exchange_->lock);
      exchange_->lastActivity = Clock::now();
      if (exchange_->abandoned) return;
      if (!read) {
        end = error == ERROR_INTERNET_TIMEOUT ? TransferEnd::TimedOut : TransferEnd::Failed;
        return;
      }
      if (got == 0) {
        end = TransferEnd::Complete;
        return;
      }
      std::string& body = exchange_->body;
      const std::size_t room = request_.limits.maxBodyBytes - body.size();
      if (got > room) {
        body.append(block.data(), room);
        end = TransferEnd::BodyCapped;
        return;
      }
      body.append(block.data(), got);
    }
  }

  // Closes the hop's request unless the caller has already taken it to close.
  void releaseRequest(HINTERNET request) {
    bool mine = false;
    {
      const std::lock_guard<std::mutex> guard(exchange_->lock);
      mine = exchange_->request == request;
      if (mine) exchange_->request = nullptr;
    }
    if (mine) InternetCloseHandle(request);
  }

  std::shared_ptr<Exchange> exchange_;
  const TransferRequest request_;
  Handle directSession_;
  Handle proxySession_;
  int lastStatus_ = 0;
};

// When the caller must stop waiting, given the phase; time_point::max() when only the
// deadline applies.
Clock::time_point limitOf(const Exchange& exchange) {
  const ExchangeLimits& limits = exchange.limits;
  switch (exchange.phase) {
    case Phase::Connecting:
      return exchange.phaseStarted + std::chrono::seconds(limits.connectSeconds);
    case Phase::Receiving:
      return exchange.lastActivity + std::chrono::seconds(limits.stallSeconds);
    case Phase::Sending:
      break;
  }
  return Clock::time_point::max();
}

}  // namespace

TransferResult runTransfer(const TransferRequest& request, CancelToken* cancel) {
  TransferResult result;
  if (cancel != nullptr && cancel->cancelled()) {
    result.end = TransferEnd::Cancelled;
    return result;
  }
  auto exchange = std::make_shared<Exchange>(request.limits);
  const std::string caFile = trustedCaFile();
  if (!caFile.empty()) exchange->bundle = std::make_shared<const BundleTrust>(caFile);
  try {
    std::thread([exchange, request] { Worker(exchange, request).run(); }).detach();
  } catch (...) {
    return result;  // no thread: nothing was sent
  }

  const CancelToken::Registration wake(cancel, [exchange] {
    const std::lock_guard<std::mutex> guard(exchange->lock);
    exchange->changed.notify_all();
  });
  const auto deadline = exchange->started + std::chrono::seconds(request.limits.deadlineSeconds);
  HINTERNET toClose = nullptr;
  {
    std::unique_lock<std::mutex> guard(exchange->lock);
    while (!exchange->finished) {
      const auto now = Clock::now();
      TransferEnd reason = TransferEnd::Complete;
      if (cancel != nullptr && cancel->cancelled()) {
        reason = TransferEnd::Cancelled;
      } else if (now >= deadline || now >= limitOf(*exchange)) {
        reason = TransferEnd::TimedOut;
      }
      if (reason != TransferEnd::Complete) {
        exchange->abandoned = true;
        exchange->end = reason;
        std::swap(toClose, exchange->request);
        break;
      }
      exchange->changed.wait_until(guard,
                                   std::min({deadline, limitOf(*exchange), now + kWakeInterval}));
    }
    result.end = exchange->end;
    result.body = std::move(exchange->body);
    result.headerBlock = std::move(exchange->headerBlock);
    result.status = exchange->status;
  }
  // Outside the lock: closing may call back into onStatus on this thread.
  if (toClose != nullptr) InternetCloseHandle(toClose);
  return result;
}

}  // namespace larkbox
