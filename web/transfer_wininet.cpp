// The transfer on WinINet, the system's HTTP client, with the connection to the server
// held by a loopback relay of our own (web/loopback_relay_windows.h).
//
// WinINet's calls block, and under Wine nothing from outside ends one: closing its
// handles does not wake a call that waits in a read, and it keeps what it reads of a
// header block, or drains what is left of a long body, in its own memory and time. So
// each hop runs its WinINet calls on a worker thread (web/wininet_hop_windows.h),
// talking to the hop's relay as to a proxy, while this thread pumps the relay and
// watches the limits and the token:
//   - the relay lets through only so many bytes of the server's answer: the header
//     limit until the header block is in, then the body limit (with room for the
//     framing); a server that keeps sending past them gets no further, and the stall
//     limit ends the exchange with the limit as its reason;
//   - when the transfer gives up (a limit, the token, the worker's answer is in), it
//     closes the relay, which ends the server's connection and WinINet's call at once,
//     and joins the worker: no reader outlives the call.
// Redirects are followed here, hop by hop (INTERNET_FLAG_NO_AUTO_REDIRECT), so that
// each is checked against the redirect rule before anything is sent to its target.
// docs/notes/web.md has what WinINet adds to the request and why the relay exists.
// winsock2.h before windows.h, which would otherwise bring the old winsock.h.
#include <winsock2.h>

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "web/bundle_trust_windows.h"
#include "web/kept_origins_windows.h"
#include "web/loopback_relay_windows.h"
#include "web/origin_relay_windows.h"
#include "web/redirect_rule.h"
#include "web/send_turns_windows.h"
#include "web/tls_trust.h"
#include "web/transfer.h"
#include "web/wininet_hop_windows.h"
#include "web/wininet_target_windows.h"

namespace larkbox {
namespace {

using Clock = std::chrono::steady_clock;

// Server bytes besides the header block and the body that a hop may take: the TLS
// handshake, record headers, chunk framing, a read's worth ahead of WinINet.
constexpr std::uint64_t kFramingAllowance = 64 * 1024;

// The relay's mode and where it connects, for a hop.
RelayMode relayModeFor(const HopTarget& target, const TransferRequest& request) {
  if (target.secure) return RelayMode::Tunnel;
  return request.httpProxy.empty() ? RelayMode::ToOrigin : RelayMode::ToProxy;
}

RelayUpstream upstreamFor(const HopTarget& target, RelayMode mode, const std::string& proxy) {
  if (mode != RelayMode::ToProxy) return {target.host, target.port};
  // "host:port"; a proxy without a port is asked on the http port.
  const std::size_t colon = proxy.rfind(':');
  if (colon == std::string::npos || proxy.find(']', colon) != std::string::npos) {
    return {proxy, INTERNET_DEFAULT_HTTP_PORT};
  }
  const unsigned long port = std::strtoul(proxy.c_str() + colon + 1, nullptr, 10);
  return {proxy.substr(0, colon), static_cast<unsigned short>(port <= 65535 ? port : 0)};
}

// Only a GET without body goes over a kept connection: WinINet sends a request once
// more on a new connection when a reused one ends before any answer, and a POST must
// never be sent twice. Only https: WinINet files a plain-http connection made through
// a proxy (the relay) under the proxy and looks for one under the server, so it never
// reuses it, and a kept relay would only add a thread. With credentials in the URL
// nothing is kept.
bool keepsConnection(const TransferRequest& request, const HopTarget& target,
                     const std::string& verb, bool sendBody, RelayMode mode) {
  return request.keepConnection && verb == "GET" && !sendBody && mode == RelayMode::Tunnel &&
         target.user.empty() && target.password.empty();
}

// What the relay may take from the server, given how far the hop has come: the TLS
// and framing allowance and the header limit (a sixteenth more for TLS records), and
// once the header block is in, the body limit with an eighth for chunk framing.
std::uint64_t serverBytesAllowed(const ExchangeLimits& limits, bool headersDone) {
  std::uint64_t allowed = kFramingAllowance + limits.maxHeaderBytes + limits.maxHeaderBytes / 16;
  if (headersDone) allowed += limits.maxBodyBytes + limits.maxBodyBytes / 8;
  return allowed;
}

// How often a hop is run again whose request went over another hop's connection.
constexpr int kStrayRetries = 2;

struct HopAnswer final {
  TransferEnd end = TransferEnd::Failed;
  // The request never reached the hop's own relay: WinINet sent it over a connection of
  // another hop from its pool, whose relay refused it, so no server got any of it.
  bool strayed = false;
  int status = 0;
  std::string headerBlock;
  std::string location;
  std::string body;
};

// Runs one hop to its end: the worker's answer, a limit, or the token.
HopAnswer runHop(const TransferRequest& request, const HopTarget& target, const std::string& verb,
                 bool sendBody, const std::shared_ptr<const BundleTrust>& bundle,
                 Clock::time_point deadline, CancelToken* cancel) {
  HopAnswer answer;
  const RelayMode mode = relayModeFor(target, request);
  const RelayUpstream upstream = upstreamFor(target, mode, request.httpProxy);
  std::unique_ptr<LoopbackRelay> ownRelay;
  std::unique_ptr<OriginRelay::Claim> claim;
  KeptOrigin* kept = nullptr;
  if (keepsConnection(request, target, verb, sendBody, mode)) {
    kept = keptOriginFor(target, mode, request.userAgent, trustedCaFile(), &openRelaySession);
    if (kept != nullptr)
      claim = std::make_unique<OriginRelay::Claim>(*kept->relay, request.limits.idleSeconds);
  }
  if (!claim) {
    ownRelay = std::make_unique<LoopbackRelay>(
        mode, upstream, sendTurns::keyOf(target.secure, target.host, target.port));
    if (ownRelay->port() == 0) return answer;
  }
  HopRelay& relay = claim ? static_cast<HopRelay&>(*claim) : *ownRelay;
  HopState hop(request, target, verb, sendBody, relay, bundle);
  hop.relayPort = ownRelay ? ownRelay->port() : 0;
  hop.keptConnection = kept != nullptr && claim ? kept->connection : nullptr;
  relay.allowFromServer(serverBytesAllowed(request.limits, false));
  // Registered after the relay and gone before it: a cancel wakes the pump.
  const CancelToken::Registration wake(cancel, [&relay] { relay.wake(); });
  std::thread worker;
  try {
    worker = std::thread([&hop] { runWinInetHop(hop); });
  } catch (...) {
    return answer;  // no thread: nothing was sent
  }

  const ExchangeLimits& limits = request.limits;
  const Clock::time_point started = Clock::now();
  TransferEnd reason = TransferEnd::Complete;
  for (;;) {
    HopPhase phase = HopPhase::Connecting;
    bool headersDone = false;
    {
      const std::lock_guard<std::mutex> guard(hop.lock);
      if (hop.published) break;
      phase = hop.phase;
      headersDone = hop.headersDone;
    }
    const std::uint64_t allowed = serverBytesAllowed(limits, headersDone);
    relay.allowFromServer(allowed);
    const Clock::time_point now = Clock::now();
    const bool stalled = now - relay.lastActivity() >= std::chrono::seconds(limits.stallSeconds);
    if (cancel != nullptr && cancel->cancelled()) {
      reason = TransferEnd::Cancelled;
    } else if (relay.bytesFromServer() >= allowed && stalled) {
      // The server had more to say than the limits take: it got no further.
      reason = headersDone ? TransferEnd::BodyCapped : TransferEnd::HeadersCapped;
    } else if (now >= deadline || (phase == HopPhase::Connecting &&
                                   now - started >= std::chrono::seconds(limits.connectSeconds))) {
      reason = TransferEnd::TimedOut;
    } else if (phase != HopPhase::Connecting && stalled) {
      reason = TransferEnd::TimedOut;
    }
    if (reason != TransferEnd::Complete) break;
    relay.pump(std::min(deadline, now + std::chrono::milliseconds(100)));
  }
  {
    const std::lock_guard<std::mutex> guard(hop.lock);
    hop.abandoned = true;
    answer.end = hop.published && reason == TransferEnd::Complete ? hop.end : reason;
    answer.status = hop.status;
    answer.headerBlock = std::move(hop.headerBlock);
    answer.location = std::move(hop.location);
    answer.body = std::move(hop.body);
  }
  // Finishing ends the server's connection and any WinINet call still reading, so the
  // worker ends at once; only a connection whose answer was read whole may be kept.
  relay.finish(answer.end == TransferEnd::Complete);
  worker.join();
  answer.strayed = answer.end == TransferEnd::Failed && !relay.acceptedClient();
  if (relay.answeredByRelay()) return HopAnswer{};
  // A server the relay never reached answered nothing, whatever WinINet made of the
  // relay giving up on it (it may have written its request to the relay already).
  if (!relay.connected() && answer.end == TransferEnd::Complete) return HopAnswer{};
  return answer;
}

}  // namespace

TransferResult runTransfer(const TransferRequest& request, CancelToken* cancel) {
  TransferResult result;
  if (cancel != nullptr && cancel->cancelled()) {
    result.end = TransferEnd::Cancelled;
    return result;
  }
  HopTarget first;
  if (!readHopTarget(request.url, first)) return result;
  std::shared_ptr<const BundleTrust> bundle;
  const std::string caFile = trustedCaFile();
  if (!caFile.empty()) bundle = std::make_shared<const BundleTrust>(caFile);

  const Clock::time_point deadline =
      Clock::now() + std::chrono::seconds(request.limits.deadlineSeconds);
  HopTarget current = first;
  std::string url = request.url;
  std::string verb = request.verb;
  bool sendBody = request.sendBody;
  for (int hop = 0;; ++hop) {
    HopAnswer answer = runHop(request, current, verb, sendBody, bundle, deadline, cancel);
    // Nothing of a strayed request left the process: any verb may go again.
    for (int retry = 0; answer.strayed && retry < kStrayRetries; ++retry) {
      answer = runHop(request, current, verb, sendBody, bundle, deadline, cancel);
    }
    result.end = answer.end;
    result.status = answer.status;
    result.headerBlock = std::move(answer.headerBlock);
    result.body = std::move(answer.body);
    if (answer.end != TransferEnd::Complete || !isFollowedStatus(answer.status) ||
        answer.location.empty() || request.redirects == RedirectRule::Never) {
      return result;
    }
    HopTarget next;
    const std::string nextUrl = resolveLocation(url, answer.location);
    if (nextUrl.empty() || !readHopTarget(nextUrl, next) || hop >= request.maxRedirects ||
        !mayFollowRedirect(request.redirects, first, current, next)) {
      // The redirect's own response, kept by its hop, is the answer.
      result.end = TransferEnd::RedirectRefused;
      return result;
    }
    if (!keepsMethodAndBody(answer.status)) {
      verb = "GET";
      sendBody = false;
    }
    url = nextUrl;
    current = next;
  }
}

void closeKeptConnections() { closeKeptOrigins(); }

int idleKeptConnections(const std::string& url) {
  HopTarget target;
  return readHopTarget(url, target) ? idleKeptLanes(target) : 0;
}

}  // namespace larkbox
