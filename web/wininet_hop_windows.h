// One hop of the Windows transfer: the request sent with WinINet through the hop's
// relay (web/hop_relay_windows.h) and the answer read, on a worker thread of its own,
// while the transfer's thread pumps the relay and watches the limits. The transfer
// joins the worker before the hop's state and relay go.
#pragma once

// winsock2.h before windows.h, which would otherwise bring the old winsock.h.
#include <winsock2.h>

#include <windows.h>
#include <wininet.h>

#include <memory>
#include <mutex>
#include <string>

#include "web/bundle_trust_windows.h"
#include "web/hop_relay_windows.h"
#include "web/transfer.h"
#include "web/wininet_target_windows.h"

namespace larkbox {

enum class HopPhase {
  Connecting,  // the connection to the relay, the tunnel and the TLS handshake
  Sending,     // WinINet writes the request
  Receiving,   // waiting for and reading the answer
};

// What the worker and the transfer's thread share; the fields below `lock` are
// guarded by it. The worker wakes the relay's pump whenever they change.
struct HopState final {
  HopState(const TransferRequest& transfer, HopTarget hopTarget, std::string hopVerb,
           bool hopSendsBody, HopRelay& hopRelay, std::shared_ptr<const BundleTrust> trust)
      : request(transfer),
        target(std::move(hopTarget)),
        verb(std::move(hopVerb)),
        sendBody(hopSendsBody),
        relay(hopRelay),
        bundle(std::move(trust)) {}

  const TransferRequest& request;
  const HopTarget target;
  const std::string verb;
  const bool sendBody;
  HopRelay& relay;
  // The hop's own relay's port, for a session of its own; unused with a kept
  // connection handle.
  int relayPort = 0;
  // The kept origin's connection handle (web/kept_origins_windows.h), or null.
  HINTERNET keptConnection = nullptr;
  // Set when the process trusts a bundle of its own (web/tls_trust.h).
  const std::shared_ptr<const BundleTrust> bundle;

  std::mutex lock;
  HopPhase phase = HopPhase::Connecting;
  bool headersDone = false;  // the header block has arrived
  bool abandoned = false;    // the transfer has given up: the worker only cleans up
  bool published = false;    // the answer below is complete
  TransferEnd end = TransferEnd::Failed;
  int status = 0;
  std::string headerBlock;
  std::string location;  // of a redirect
  std::string body;
};

// The worker: a session that takes the relay for its proxy, the request, the header
// block, the body up to the body limit; the answer is published before the handles
// close. Never throws.
void runWinInetHop(HopState& hop) noexcept;

// A session whose proxy is the relay on that port, for http and https alike, with no
// host bypassed (loopback included); the system's proxy settings are never consulted.
// An empty agent sends no User-Agent line. Null when WinINet cannot open one.
HINTERNET openRelaySession(int relayPort, const std::string& agent);

}  // namespace larkbox
