// The loopback relay under the Windows transfer: WinINet talks to it as to a proxy on
// 127.0.0.1, and the relay holds the connection to the server and passes the bytes on
// (web/relay_client_stream.h says how, per hop).
//
// WinINet cannot be stopped from outside: closing its handles does not wake a call
// that waits in a read (under Wine), and it keeps the header block or drains a long
// body in its own memory and time. Owning the socket to the server gives the transfer
// what it needs: it sees every byte the server sends, so the header and traffic
// limits hold while WinINet reads, and closing the relay ends the server's connection
// and WinINet's call at once, so no reader outlives the exchange.
//
// One relay serves one hop: it takes the first connection to its port (and no other),
// finds the server's address on a thread of its own (a name look-up cannot be
// interrupted; the thread holds no connection and ends by itself), connects without
// blocking, and moves bytes whenever the transfer pumps it. Everything but wake(),
// tunnelOpen() and refuseClientBytes() runs on the transfer's thread.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "web/relay_client_stream.h"

namespace larkbox {

class LoopbackRelay final {
 public:
  using Clock = std::chrono::steady_clock;

  // Where the relay connects: the server, or the caller's proxy for plain http.
  struct Upstream final {
    std::string host;
    unsigned short port = 0;
  };

  // Listens on 127.0.0.1 and starts finding the upstream's address.
  LoopbackRelay(RelayMode mode, Upstream upstream);
  // Closes every socket.
  ~LoopbackRelay();
  LoopbackRelay(const LoopbackRelay&) = delete;
  LoopbackRelay& operator=(const LoopbackRelay&) = delete;

  // The port WinINet is pointed at; 0 when the relay could not listen.
  int port() const { return port_; }

  // Moves what can be moved, waiting at most until `until` (and never longer than a
  // tenth of a second) for something to happen.
  void pump(Clock::time_point until);
  // Makes a pump that waits return now. Any thread.
  void wake();
  // Ends both connections now: the server's connection closes, and WinINet's read
  // fails at once.
  void close();

  // Takes at most `total` bytes from the server in all (the transfer raises it as the
  // exchange moves on); beyond it the server's bytes stay where they are.
  void allowFromServer(std::uint64_t total) { allowed_ = total; }
  // Bytes received from the server so far.
  std::uint64_t bytesFromServer() const { return fromServer_; }
  // When the last byte moved, either way.
  Clock::time_point lastActivity() const { return lastActivity_; }
  // The connection to the server was made (the name found, the connect done); it stays
  // so after the relay has ended.
  bool connected() const { return reachedServer_; }
  // Both connections are over, or the relay has given up.
  bool ended() const { return state_ == State::Ended; }

  // Whether the tunnel's CONNECT has been answered, so that what the client sends now
  // is TLS. Any thread.
  bool tunnelOpen() const { return tunnelOpen_.load(); }
  // From now on nothing more the client sends reaches the server, and the relay ends
  // at its next pump: for a server whose certificate was refused after the handshake,
  // before the request (and its key) is written. Any thread.
  void refuseClientBytes() { refused_.store(true); }
  // The hop's whole request has passed (its answer has begun): any byte the client
  // sends from now on is another request, which WinINet's process-wide pool sent over
  // this hop's connection once the answer was read; it is never passed on, and the
  // relay ends (a reset, which fails that request in the client). Any thread.
  void refuseFurtherClientBytes() { answered_.store(true); }
  // WinINet connected to this relay (a hop whose request took another connection
  // never does).
  bool acceptedClient() const { return acceptedClient_; }

 private:
  enum class State { Resolving, Connecting, Connected, Ended };
  struct Addresses;
  struct Lookup;

  // Finds the upstream's addresses (a Lookup it owns) on a thread of its own.
  static DWORD WINAPI findAddresses(void* lookup);

  void startConnecting();
  void finishConnecting(bool writable, bool failed);
  void readClient();
  void readServer();
  void writePending();
  void end();

  RelayMode mode_;
  RelayClientStream stream_;
  State state_ = State::Resolving;
  int port_ = 0;
  SOCKET listener_ = INVALID_SOCKET;
  SOCKET client_ = INVALID_SOCKET;
  SOCKET server_ = INVALID_SOCKET;
  SOCKET waker_ = INVALID_SOCKET;
  std::shared_ptr<Addresses> addresses_;
  std::size_t nextAddress_ = 0;
  std::string toServer_;
  std::string toClient_;
  // The tunnel's answer, held until the server's connection is up.
  std::string heldReply_;
  bool reachedServer_ = false;
  bool clientDone_ = false;
  bool serverDone_ = false;
  bool clientShut_ = false;
  bool serverShut_ = false;
  std::uint64_t fromServer_ = 0;
  std::uint64_t allowed_ = 0;
  Clock::time_point lastActivity_ = Clock::now();
  std::atomic<bool> tunnelOpen_{false};
  std::atomic<bool> refused_{false};
  std::atomic<bool> answered_{false};
  bool acceptedClient_ = false;
};

}  // namespace larkbox
