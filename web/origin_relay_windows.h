// The kept relay of one origin (scheme, host, port) of the Windows transfer: requests
// that keep their connection (TransferRequest::keepConnection, a GET without body) go
// through it, over one WinINet session and connection handle kept for the origin
// (web/kept_origins_windows.h), so that WinINet's pool keeps their connections to it
// open and sends the next request over one of them.
//
// It is the hop relay of web/loopback_relay_windows.h grown to many lanes: a thread of
// its own moves the bytes of every lane (web/relay_lane_windows.h), one per connection
// WinINet opened to it, each with its own connection to the server. An exchange holds
// a Claim; the lane its request arrives on (a new connection, or the first bytes on an
// idle one) becomes the claim's for the exchange, as the server's turn says
// (web/send_turns_windows.h): the byte counts, activity and end of that lane are then
// the exchange's, and the limits hold on it as on a hop's own relay.
//
//   - An exchange whose answer was read whole gives its lane back, idle; any other
//     ending ends the lane (and WinINet's call with it).
//   - An idle lane whose server connection ends, or that has been idle for the idle
//     limit, is ended at once, so that WinINet finds it dead before it sends on it.
//   - A claimed lane whose server connection ends before the request was answered
//     (the server closed a kept connection just as the request went out) takes the
//     server's turn for its claim again, ends every idle lane and then itself: WinINet
//     then sends the GET once more, on a new connection, which becomes the claim's.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "web/hop_relay_windows.h"
#include "web/relay_lane_windows.h"

namespace larkbox {

class OriginRelay final {
 public:
  using Clock = std::chrono::steady_clock;

  OriginRelay(RelayMode mode, RelayUpstream upstream, std::string turnKey);
  // Ends every lane and the thread. No claim may be left.
  ~OriginRelay();
  OriginRelay(const OriginRelay&) = delete;
  OriginRelay& operator=(const OriginRelay&) = delete;

  // The port WinINet is pointed at; 0 when the relay could not start.
  int port() const { return port_; }
  // Lanes open and idle now, each a kept connection to the server. Any thread.
  int idleLanes();

  class Claim;

 private:
  struct Lane;

  void run();
  void serveRound(const fd_set& readable, const fd_set& writable, const fd_set& failed);
  void acceptClients();
  // The lane's new request is the turn holder's, when the holder is one of ours; with
  // no holder, the one claim of ours that lost its lane before its answer (WinINet
  // sending its request again). False when it is nobody's here.
  bool handOver(Lane& lane);
  Claim* loneResender() const;
  void endDyingLanes();
  void wakeThread();

  const RelayMode mode_;
  const RelayUpstream upstream_;
  const std::string turnKey_;
  int port_ = 0;
  SOCKET listener_ = INVALID_SOCKET;
  SOCKET waker_ = INVALID_SOCKET;

  std::mutex lock_;
  std::condition_variable roundDone_;
  std::uint64_t rounds_ = 0;  // guarded by lock_
  bool stopping_ = false;     // guarded by lock_
  std::list<Lane> lanes_;     // guarded by lock_
  std::list<Claim*> claims_;  // guarded by lock_
  std::thread thread_;
};

// One exchange's hold on the origin's relay.
class OriginRelay::Claim final : public HopRelay {
 public:
  Claim(OriginRelay& relay, long idleSeconds);
  // Finishes the exchange when it was not finished yet (not reusable).
  ~Claim() override;
  Claim(const Claim&) = delete;
  Claim& operator=(const Claim&) = delete;

  bool takeSendTurn() override;
  void sendReturned(bool answered) override;
  void newConnection() override;
  bool tunnelOpen() const override;
  void refuseClientBytes() override;
  void wake() override;

  void pump(Clock::time_point until) override;
  void allowFromServer(std::uint64_t total) override;
  std::uint64_t bytesFromServer() const override;
  Clock::time_point lastActivity() const override;
  bool connected() const override;
  bool acceptedClient() const override;
  void finish(bool reusable) override;
  bool answeredByRelay() const override;

 private:
  friend class OriginRelay;

  OriginRelay& relay_;
  const long idleSeconds_;
  // Set once the exchange is finished; read while waiting for the turn.
  std::atomic<bool> givenUp_{false};
  // Guarded by the relay's lock.
  RelayLane* lane_ = nullptr;
  bool answered_ = false;
  bool finished_ = false;
  bool refused_ = false;
  bool sawNewConnection_ = false;
  bool everLaned_ = false;
  // Lanes the exchange's request went over: its first, and at most one more when a
  // kept connection ended unanswered and WinINet sent the GET again.
  int lanesTaken_ = 0;
  // A further connection WinINet opened for the request got the relay's refusal: any
  // answer the call gives is the relay's, not the server's.
  bool refusedAgain_ = false;
  bool reachedServer_ = false;
  std::uint64_t allowed_ = 0;
  std::uint64_t fromServer_ = 0;
  Clock::time_point lastActivity_ = Clock::now();
  std::uint64_t wakes_ = 0;
};

}  // namespace larkbox
