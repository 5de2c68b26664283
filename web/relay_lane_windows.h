// One lane of a loopback relay (web/loopback_relay_windows.h, web/origin_relay_windows.h):
// a connection WinINet made to the relay and the relay's own connection to the server,
// with the bytes between them. The lane finds the server's address on a thread of its
// own (a name look-up cannot be interrupted; the thread holds no connection and ends
// by itself), connects without blocking, and moves bytes whenever its relay has
// waited on its sockets. Everything but tunnelOpen() and the refusals runs on the
// relay's pumping thread.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "web/relay_client_stream.h"

namespace larkbox {

// Where a relay connects: the server, or the caller's proxy for plain http.
struct RelayUpstream final {
  std::string host;
  unsigned short port = 0;
};

// The sockets a relay waits on, empty to start with.
struct RelayWaitSets final {
  RelayWaitSets() { clear(); }
  void clear() {
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
  }
  fd_set readable;
  fd_set writable;
  fd_set failed;
};

// The longest a relay waits before it looks at the limits again, and how often it
// looks for an address still being found.
inline constexpr std::chrono::milliseconds kRelayLongestWait{100};
inline constexpr std::chrono::milliseconds kRelayResolveWait{10};

// Waits until one of the sets' sockets is ready, at most wait (none below zero); the
// sets then hold the ready ones. False when select fails.
bool waitOnRelaySockets(RelayWaitSets& sets, std::chrono::microseconds wait);

// The relay's sockets: start them once, close one and forget it.
bool relaySocketsStarted();
void closeRelaySocket(SOCKET& socket);
bool makeNonBlocking(SOCKET socket);

class RelayLane final {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts finding the upstream's address; the client comes with attach().
  RelayLane(RelayMode mode, const RelayUpstream& upstream);
  // Closes both connections (the client's with a reset unless its end was passed on).
  ~RelayLane();
  RelayLane(const RelayLane&) = delete;
  RelayLane& operator=(const RelayLane&) = delete;

  // The connection WinINet made, taken over (made non-blocking here).
  void attach(SOCKET client);
  SOCKET client() const { return client_; }

  // Before the relay waits: the sockets to wait on. True while the address is still
  // being looked for, so that the relay looks again soon.
  bool watch(fd_set& readable, fd_set& writable, fd_set& failed);
  // After the wait: whatever can move now.
  void serve(const fd_set& readable, const fd_set& writable, const fd_set& failed);
  // Ends both connections now; the client is reset, so that its call fails rather
  // than reads an end of answer.
  void end();
  // Answers the client with the relay's own reply (a proxy's refusal), connects
  // nowhere, reads and drops whatever the client sends, and ends once the client has
  // closed: a client told no by a proxy fails its call, where a reset before any
  // answer would make it try again.
  void refuse(std::string reply);
  bool refusing() const { return refusing_; }

  // Whether an end of one side is passed on to the other (as a shut-down of sending)
  // and the lane ends once both sides are done. A relay that decides itself what a
  // server's end means (the kept lanes) switches it off.
  void passEnds(bool pass) { passEnds_ = pass; }

  // Takes at most `total` bytes from the server since the last restartCounts(); beyond
  // it the server's bytes stay where they are.
  void allowFromServer(std::uint64_t total) { allowed_ = total; }
  // Counts the server's bytes and the activity from now on (a kept lane's next
  // exchange).
  void restartCounts();
  std::uint64_t bytesFromServer() const { return fromServer_; }
  Clock::time_point lastActivity() const { return lastActivity_; }
  // The connection to the server was made; it stays so after the lane has ended.
  bool connected() const { return reachedServer_; }
  bool ended() const { return state_ == State::Ended; }
  // The server's side has ended (closed, failed) or could not be reached.
  bool serverGone() const { return serverDone_ || (ended() && !clientDone_); }
  bool clientDone() const { return clientDone_; }

  // Whether the tunnel's CONNECT has been answered. Any thread.
  bool tunnelOpen() const { return tunnelOpen_.load(); }
  // From now on nothing more the client sends reaches the server, and the lane ends at
  // the next serve(). Any thread.
  void refuseClientBytes() { refused_.store(true); }
  // Any byte the client sends from now on ends the lane without reaching the server.
  // Any thread.
  void refuseFurtherClientBytes() { answered_.store(true); }

 private:
  enum class State { Resolving, Connecting, Connected, Ended };
  struct Addresses;
  struct Lookup;

  static DWORD WINAPI findAddresses(void* lookup);

  void startConnecting();
  void finishConnecting(bool writable, bool failed);
  void readClient();
  void readServer();
  void writePending();
  void serveRefusal(const fd_set& readable);

  RelayMode mode_;
  RelayClientStream stream_;
  State state_ = State::Resolving;
  SOCKET client_ = INVALID_SOCKET;
  SOCKET server_ = INVALID_SOCKET;
  std::shared_ptr<Addresses> addresses_;
  std::size_t nextAddress_ = 0;
  std::string toServer_;
  std::string toClient_;
  // The tunnel's answer, held until the server's connection is up.
  std::string heldReply_;
  bool passEnds_ = true;
  bool refusing_ = false;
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
};

}  // namespace larkbox
