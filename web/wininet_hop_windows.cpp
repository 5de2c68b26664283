#include "web/wininet_hop_windows.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "text/ascii.h"
#include "web/content_decoding.h"
#include "web/redirect_rule.h"

namespace larkbox {
namespace {

constexpr DWORD kReadBlockBytes = 64 * 1024;

struct HandleCloser {
  void operator()(void* handle) const { InternetCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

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
// removes again (a caller's own Cache-Control line replaces it anyway). An accepted
// gzip comes first, where curl writes its line.
std::string headerText(const std::string& verb, const std::vector<std::string>& lines,
                       AcceptEncoding acceptEncoding) {
  std::string text;
  if (acceptEncoding == AcceptEncoding::Gzip) text += "Accept-Encoding: gzip\r\n";
  const bool callerCacheControl = std::any_of(
      lines.begin(), lines.end(),
      [](const std::string& line) { return startsWithIgnoringAsciiCase(line, "Cache-Control:"); });
  if (verb != "GET" && !callerCacheControl) text += "Cache-Control:\r\n";
  for (const std::string& line : lines) {
    if (isSendableLine(line)) text += line + "\r\n";
  }
  return text;
}

std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Whether the server's chain, handed over after the handshake, ends in our bundle and
// names the host.
bool bundleTrustsServer(HINTERNET handle, const HopState& hop) {
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  DWORD size = sizeof chain;
  const bool trusted =
      InternetQueryOptionA(handle, INTERNET_OPTION_SERVER_CERT_CHAIN_CONTEXT, &chain, &size) &&
      hop.bundle->trusts(chain, widen(hop.target.host));
  if (chain != nullptr) CertFreeCertificateChain(chain);
  return trusted;
}

// The status callback: marks the phases for the limits and, with a bundle of our own,
// decides about the server's certificate once the TLS handshake is done and before the
// request (and any key in it) is written: a refused server gets nothing through the
// relay. It runs on the worker inside WinINet's calls, so it never throws and takes
// the hop's lock only briefly.
void CALLBACK onStatus(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
  if (context == 0) return;
  auto& hop = *reinterpret_cast<HopState*>(context);
  if (status == INTERNET_STATUS_CONNECTED_TO_SERVER) {
    hop.relay.newConnection();
    return;
  }
  if (status == INTERNET_STATUS_SENDING_REQUEST) {
    // Through the relay, https first sends the tunnel's CONNECT, in the clear and to the
    // relay alone; the request of the hop comes once the tunnel is open.
    if (hop.target.secure && !hop.relay.tunnelOpen()) return;
    if (hop.target.secure && hop.bundle && !bundleTrustsServer(handle, hop)) {
      hop.relay.refuseClientBytes();
    }
    const std::lock_guard<std::mutex> guard(hop.lock);
    hop.phase = HopPhase::Sending;
  } else if (status == INTERNET_STATUS_REQUEST_SENT) {
    const std::lock_guard<std::mutex> guard(hop.lock);
    if (hop.phase == HopPhase::Sending) hop.phase = HopPhase::Receiving;
  } else {
    return;
  }
  hop.relay.wake();
}

// Sets WinINet's own time-outs to our limits; the transfer watches them too. Over a
// kept connection the transfer's watch must strike first: a read that times out on a
// reused connection makes WinINet send the request again on a new one rather than
// fail, so there WinINet's send and receive time-outs come a second later, as a
// backstop only.
void setTimeouts(HINTERNET handle, const ExchangeLimits& limits, bool kept) {
  const auto milliseconds = [](long seconds) {
    return static_cast<DWORD>(std::clamp<long>(seconds, 1, 3600) * 1000);
  };
  DWORD connect = milliseconds(limits.connectSeconds);
  DWORD stall = milliseconds(limits.stallSeconds + (kept ? 1 : 0));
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

TransferEnd failureOf(DWORD error) {
  return error == ERROR_INTERNET_TIMEOUT ? TransferEnd::TimedOut : TransferEnd::Failed;
}

class Hop final {
 public:
  explicit Hop(HopState& hop) : hop_(hop) {}

  void run() {
    TransferEnd end = TransferEnd::Failed;
    // A kept connection handle is the origin's, not the hop's: only the request's
    // handle closes with the hop.
    const Handle session(hop_.keptConnection == nullptr
                             ? openRelaySession(hop_.relayPort, hop_.request.userAgent)
                             : nullptr);
    const Handle connection(session ? connect(session.get()) : nullptr);
    HINTERNET through = hop_.keptConnection != nullptr ? hop_.keptConnection : connection.get();
    const Handle request(through != nullptr ? openRequest(through) : nullptr);
    if (request) end = exchange(request.get());
    // The answer is the transfer's before the handles close: closing may take long,
    // as WinINet may first read what is left of an announced body to keep the
    // connection (until the transfer closes the relay).
    publish(end);
  }

  void publish(TransferEnd end) {
    {
      const std::lock_guard<std::mutex> guard(hop_.lock);
      if (hop_.published) return;
      hop_.end = end;
      hop_.published = true;
    }
    hop_.relay.wake();
  }

 private:
  HINTERNET connect(HINTERNET session) {
    const HopTarget& target = hop_.target;
    return InternetConnectA(session, target.host.c_str(), target.port,
                            target.user.empty() ? nullptr : target.user.c_str(),
                            target.password.empty() ? nullptr : target.password.c_str(),
                            INTERNET_SERVICE_HTTP, 0, context());
  }

  HINTERNET openRequest(HINTERNET connection) {
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES |
                  INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_UI;
    if (hop_.target.secure) flags |= INTERNET_FLAG_SECURE;
    const char* version = hop_.request.version == HttpVersion::Http10 ? "HTTP/1.0" : "HTTP/1.1";
    return HttpOpenRequestA(connection, hop_.verb.c_str(), hop_.target.object.c_str(), version,
                            nullptr, nullptr, flags, context());
  }

  DWORD_PTR context() const { return reinterpret_cast<DWORD_PTR>(&hop_); }

  TransferEnd exchange(HINTERNET request) {
    const TransferRequest& transfer = hop_.request;
    setTimeouts(request, transfer.limits, hop_.keptConnection != nullptr);
    if (hop_.target.secure && hop_.bundle) {
      // Our bundle decides about the root (onStatus); WinINet still checks the name
      // and the dates.
      DWORD security = 0;
      DWORD size = sizeof security;
      InternetQueryOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &security, &size);
      security |= SECURITY_FLAG_IGNORE_UNKNOWN_CA;
      InternetSetOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &security, sizeof security);
    }
    const std::string headers =
        headerText(hop_.verb, transfer.headerLines, transfer.acceptEncoding);
    void* body = nullptr;
    DWORD bodySize = 0;
    if (hop_.sendBody && !transfer.body.empty()) {
      body = const_cast<char*>(transfer.body.data());
      bodySize = static_cast<DWORD>(transfer.body.size());
    }
    // One request to a server on its way at a time, until a relay has seen it
    // (web/send_turns_windows.h).
    if (!hop_.relay.takeSendTurn()) return TransferEnd::Failed;
    const BOOL sent = HttpSendRequestA(request, headers.empty() ? nullptr : headers.c_str(),
                                       static_cast<DWORD>(headers.size()), body, bodySize);
    const DWORD error = sent ? ERROR_SUCCESS : GetLastError();
    hop_.relay.sendReturned(sent != FALSE);
    if (!sent) return failureOf(error);

    const std::string block = queryText(request, HTTP_QUERY_RAW_HEADERS_CRLF);
    const int status = queryStatus(request);
    const std::string location =
        isFollowedStatus(status) && transfer.redirects != RedirectRule::Never
            ? queryText(request, HTTP_QUERY_LOCATION)
            : std::string();
    {
      const std::lock_guard<std::mutex> guard(hop_.lock);
      hop_.phase = HopPhase::Receiving;
      hop_.headersDone = true;
      hop_.status = status;
      if (block.size() > transfer.limits.maxHeaderBytes) return TransferEnd::HeadersCapped;
      hop_.headerBlock = block;
      hop_.location = location;
    }
    hop_.relay.wake();
    // A redirect's body is read too: when the hop is refused, it is the answer.
    return readBody(request);
  }

  // Reads the body into the hop, at most the body limit, decoding an accepted gzip
  // (WinINet hands the coded bytes over as they came: its own decoding,
  // INTERNET_OPTION_HTTP_DECODING, is never switched on).
  TransferEnd readBody(HINTERNET request) {
    const std::size_t limit = hop_.request.limits.maxBodyBytes;
    std::optional<GzipBodyDecoder> gzip;
    if (hop_.request.acceptEncoding == AcceptEncoding::Gzip) {
      switch (contentCodingOf(queryText(request, HTTP_QUERY_CONTENT_ENCODING))) {
        case ContentCoding::Identity:
          break;
        case ContentCoding::Gzip:
          gzip.emplace();
          break;
        case ContentCoding::Other:
          return TransferEnd::Failed;
      }
    }
    const std::string announced = queryText(request, HTTP_QUERY_CONTENT_LENGTH);
    const unsigned long long length = std::strtoull(announced.c_str(), nullptr, 10);
    if (length > 0 && !gzip) {
      const std::lock_guard<std::mutex> guard(hop_.lock);
      hop_.body.reserve(static_cast<std::size_t>(std::min<unsigned long long>(length, limit)));
    }
    std::vector<char> block(kReadBlockBytes);
    // Once the gzip stream is whole, the answer is still read to its end: only then does
    // WinINet keep the connection for the next request. What follows the stream is
    // dropped, within the relay's allowance.
    bool gzipDone = false;
    for (;;) {
      // Asking first what has arrived lets each read return at once with it: a read of
      // a whole block would wait until the block is full, and bytes that trickle in
      // would only reach the hop when the block does.
      DWORD available = 0;
      BOOL read = InternetQueryDataAvailable(request, &available, 0, 0);
      DWORD got = 0;
      if (read && available > 0) {
        read = InternetReadFile(request, block.data(), std::min(available, kReadBlockBytes), &got);
      }
      if (!read) return failureOf(GetLastError());
      // A gzip stream cut short is not the answer.
      if (got == 0) return gzip && !gzip->complete() ? TransferEnd::Failed : TransferEnd::Complete;
      if (gzipDone) continue;
      const std::lock_guard<std::mutex> guard(hop_.lock);
      if (hop_.abandoned) return TransferEnd::Failed;
      if (gzip) {
        switch (gzip->add(std::string_view(block.data(), got), hop_.body, limit)) {
          case GzipBodyDecoder::Step::More:
            continue;
          case GzipBodyDecoder::Step::Done:
            gzipDone = true;
            continue;
          case GzipBodyDecoder::Step::Capped:
            return TransferEnd::BodyCapped;
          case GzipBodyDecoder::Step::Failed:
            return TransferEnd::Failed;
        }
      }
      std::string& body = hop_.body;
      const std::size_t room = limit - body.size();
      if (got > room) {
        body.append(block.data(), room);
        return TransferEnd::BodyCapped;
      }
      body.append(block.data(), got);
    }
  }

  HopState& hop_;
};

}  // namespace

HINTERNET openRelaySession(int relayPort, const std::string& agent) {
  const std::string proxy = "127.0.0.1:" + std::to_string(relayPort);
  HINTERNET session = InternetOpenA(agent.empty() ? nullptr : agent.c_str(),
                                    INTERNET_OPEN_TYPE_PROXY, proxy.c_str(), "<-loopback>", 0);
  if (session != nullptr) InternetSetStatusCallbackA(session, onStatus);
  return session;
}

void runWinInetHop(HopState& hop) noexcept {
  Hop worker(hop);
  try {
    worker.run();
  } catch (...) {
    worker.publish(TransferEnd::Failed);
  }
}

}  // namespace larkbox
