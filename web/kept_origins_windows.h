// The origins whose connections the Windows transfer keeps: for each, a kept relay
// (web/origin_relay_windows.h) and one WinINet session and connection handle through
// it, made at the origin's first kept request and kept for the life of the process
// (the relay ends its idle connections itself). A session's agent and the process's
// trusted bundle are part of the origin's key, so that a request never goes out with
// another's agent nor over a connection checked against another bundle.
#pragma once

// winsock2.h before windows.h, which would otherwise bring the old winsock.h.
#include <winsock2.h>

#include <windows.h>
#include <wininet.h>

#include <memory>
#include <string>

#include "web/origin_relay_windows.h"
#include "web/wininet_target_windows.h"

namespace larkbox {

struct KeptOrigin final {
  std::unique_ptr<OriginRelay> relay;
  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
};

// The kept origin of the target, made when missing; null when it cannot be made
// (the request then goes through a relay of its own). openSession opens a WinINet
// session whose proxy is the relay on that port.
KeptOrigin* keptOriginFor(const HopTarget& target, RelayMode mode, const std::string& agent,
                          const std::string& caFile,
                          HINTERNET (*openSession)(int relayPort, const std::string& agent));

// The idle kept connections to the target's server, through every kept origin of it.
int idleKeptLanes(const HopTarget& target);

// Ends every kept origin: its handles, relay and connections. Only while no exchange runs
// (at exit, or a process that stops a server of its own).
void closeKeptOrigins();

}  // namespace larkbox
