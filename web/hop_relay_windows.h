// What a hop of the Windows transfer sees of the relay its request goes through: a
// loopback relay of its own (web/loopback_relay_windows.h), or its claim on the kept
// relay of its origin (web/origin_relay_windows.h). The worker running WinINet's calls
// uses the first group, the transfer's thread watching the limits the second.
#pragma once

#include <chrono>
#include <cstdint>

namespace larkbox {

class HopRelay {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~HopRelay() = default;

  // The worker's side; any thread.
  // Waits for the turn to send to the hop's server (web/send_turns_windows.h); false
  // when the hop was given up meanwhile.
  virtual bool takeSendTurn() = 0;
  // HttpSendRequest has returned, and the turn is over. answered: it succeeded, so the
  // request has passed whole and its answer has begun.
  virtual void sendReturned(bool answered) = 0;
  // WinINet made a new connection for the request (rather than reusing one).
  virtual void newConnection() {}
  // Whether the tunnel's CONNECT is behind, so that what the client sends now is the
  // request (https).
  virtual bool tunnelOpen() const = 0;
  // Nothing more the client sends reaches the server: the server's certificate was
  // refused after the handshake, before the request (and its key) went out.
  virtual void refuseClientBytes() = 0;
  // Makes a pump that waits return now.
  virtual void wake() = 0;

  // The transfer's side.
  // Waits at most until `until` (and never longer than a tenth of a second) for
  // something to happen, moving bytes when the relay is the transfer's own.
  virtual void pump(Clock::time_point until) = 0;
  // Takes at most `total` bytes from the server in all for this exchange.
  virtual void allowFromServer(std::uint64_t total) = 0;
  virtual std::uint64_t bytesFromServer() const = 0;
  // When the last byte moved, either way.
  virtual Clock::time_point lastActivity() const = 0;
  // The exchange's connection to the server was made.
  virtual bool connected() const = 0;
  // The request arrived at this relay (one that WinINet sent over a connection of
  // another relay never does).
  virtual bool acceptedClient() const = 0;
  // The exchange is over. reusable: its answer was read whole, so a kept connection
  // may serve the next request; otherwise the connection ends now, and so does any
  // WinINet call still reading from it.
  virtual void finish(bool reusable) = 0;
  // The relay answered the request itself (a refusal), so whatever WinINet made of it
  // is no answer of the server's.
  virtual bool answeredByRelay() const { return false; }
};

}  // namespace larkbox
