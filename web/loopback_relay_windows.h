// The loopback relay of one hop of the Windows transfer: WinINet talks to it as to a
// proxy on 127.0.0.1, and the relay holds the connection to the server and passes the
// bytes on (web/relay_client_stream.h says how, per hop).
//
// WinINet cannot be stopped from outside: closing its handles does not wake a call
// that waits in a read (under Wine), and it keeps the header block or drains a long
// body in its own memory and time. Owning the socket to the server gives the transfer
// what it needs: it sees every byte the server sends, so the header and traffic
// limits hold while WinINet reads, and closing the relay ends the server's connection
// and WinINet's call at once, so no reader outlives the exchange.
//
// This relay serves one hop: it takes the first connection to its port (and no other)
// as its one lane (web/relay_lane_windows.h) and moves bytes whenever the transfer
// pumps it, on the transfer's thread. Requests that keep their connection go through
// their origin's relay instead (web/origin_relay_windows.h).
#pragma once

#include <winsock2.h>

#include <memory>
#include <string>

#include "web/hop_relay_windows.h"
#include "web/relay_lane_windows.h"

namespace larkbox {

class LoopbackRelay final : public HopRelay {
 public:
  // Listens on 127.0.0.1 and starts finding the upstream's address. turnKey: the
  // hop's server (web/send_turns_windows.h).
  LoopbackRelay(RelayMode mode, const RelayUpstream& upstream, std::string turnKey);
  // Closes every socket.
  ~LoopbackRelay() override;
  LoopbackRelay(const LoopbackRelay&) = delete;
  LoopbackRelay& operator=(const LoopbackRelay&) = delete;

  // The port WinINet is pointed at; 0 when the relay could not listen.
  int port() const { return port_; }

  bool takeSendTurn() override;
  // From now on any byte the client sends is another request, which WinINet's
  // process-wide pool sent over this hop's connection once the answer was read; it is
  // never passed on, and the relay ends (a reset, which fails that request in the
  // client, and WinINet sends it again over a connection of its own).
  void sendReturned(bool answered) override;
  bool tunnelOpen() const override { return lane_.tunnelOpen(); }
  void refuseClientBytes() override { lane_.refuseClientBytes(); }
  void wake() override;

  void pump(Clock::time_point until) override;
  void allowFromServer(std::uint64_t total) override { lane_.allowFromServer(total); }
  std::uint64_t bytesFromServer() const override { return lane_.bytesFromServer(); }
  Clock::time_point lastActivity() const override { return lane_.lastActivity(); }
  bool connected() const override { return lane_.connected(); }
  bool acceptedClient() const override { return acceptedClient_; }
  // Ends both connections: a hop's connection is never kept.
  void finish(bool reusable) override;

 private:
  void end();

  const std::string turnKey_;
  RelayLane lane_;
  int port_ = 0;
  SOCKET listener_ = INVALID_SOCKET;
  SOCKET waker_ = INVALID_SOCKET;
  bool acceptedClient_ = false;
  std::atomic<bool> finished_{false};
};

// A loopback UDP socket that receives a byte whenever another thread wants a relay's
// wait to return; INVALID_SOCKET when none could be made.
SOCKET openRelayWaker();
// Empties it after a wait.
void drainRelayWaker(SOCKET waker);
// A listening socket on 127.0.0.1 (non-blocking) and its port.
SOCKET openRelayListener(int backlog, int& port);

}  // namespace larkbox
