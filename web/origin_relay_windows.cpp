#include "web/origin_relay_windows.h"

#include <algorithm>
#include <utility>

#include "web/loopback_relay_windows.h"
#include "web/send_turns_windows.h"

namespace larkbox {
namespace {

// What an idle lane may take from the server: a late TLS record (a session ticket, a
// closing alert); a server with more to say on an idle connection gets no further, and
// the lane ends at its idle time.
constexpr std::uint64_t kIdleAllowance = 16 * 1024;
// With no lane, the thread has nothing to watch but new connections and wakes.
constexpr auto kEmptyWait = std::chrono::seconds(1);
// A refused connection waits this long at most for its client to close it.
constexpr auto kRefusalLinger = std::chrono::seconds(10);
// What the relay says, as a proxy, to a connection it serves no request on.
constexpr char kRefusal[] = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";

// Whether bytes (not an end) wait on the socket: a request, on an idle lane.
bool bytesWaiting(SOCKET socket) {
  char byte = 0;
  return ::recv(socket, &byte, 1, MSG_PEEK) == 1;
}

}  // namespace

struct OriginRelay::Lane final {
  Lane(RelayMode mode, const RelayUpstream& upstream)
      : relay(std::make_unique<RelayLane>(mode, upstream)) {}
  std::unique_ptr<RelayLane> relay;
  // The exchange whose request is on the lane; none when idle.
  Claim* owner = nullptr;
  // Set when the server's end came before the owner's answer: the lane is ended once
  // the server's turn is the owner's again (see the header).
  Claim* dyingFor = nullptr;
  // The exchange that finished asks the thread to end the lane.
  bool endAsked = false;
  long idleSeconds = 45;
};

OriginRelay::OriginRelay(RelayMode mode, RelayUpstream upstream, std::string turnKey)
    : mode_(mode), upstream_(std::move(upstream)), turnKey_(std::move(turnKey)) {
  waker_ = openRelayWaker();
  listener_ = openRelayListener(SOMAXCONN, port_);
  if (waker_ == INVALID_SOCKET || listener_ == INVALID_SOCKET) {
    port_ = 0;
    return;
  }
  try {
    thread_ = std::thread([this] { run(); });
  } catch (...) {
    port_ = 0;
  }
}

OriginRelay::~OriginRelay() {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  wakeThread();
  if (thread_.joinable()) thread_.join();
  lanes_.clear();
  closeRelaySocket(listener_);
  closeRelaySocket(waker_);
}

int OriginRelay::idleLanes() {
  const std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(std::count_if(lanes_.begin(), lanes_.end(), [](const Lane& lane) {
    return lane.owner == nullptr && lane.dyingFor == nullptr && !lane.endAsked &&
           !lane.relay->ended() && !lane.relay->refusing();
  }));
}

void OriginRelay::wakeThread() {
  if (waker_ != INVALID_SOCKET) ::send(waker_, "w", 1, 0);
}

void OriginRelay::run() {
  std::unique_lock<std::mutex> guard(lock_);
  while (!stopping_) {
    RelayWaitSets sets;
    FD_SET(waker_, &sets.readable);
    FD_SET(listener_, &sets.readable);
    bool resolving = false;
    for (Lane& lane : lanes_) {
      if (lane.endAsked) lane.relay->end();
      if (lane.owner != nullptr) {
        lane.relay->allowFromServer(lane.owner->allowed_);
        if (lane.owner->refused_) lane.relay->refuseClientBytes();
      }
      resolving = lane.relay->watch(sets.readable, sets.writable, sets.failed) || resolving;
    }
    lanes_.remove_if([](const Lane& lane) {
      if (!lane.relay->ended() || lane.dyingFor != nullptr) return false;
      if (lane.owner != nullptr) lane.owner->lane_ = nullptr;
      return true;
    });
    const std::chrono::microseconds wait = lanes_.empty() ? std::chrono::microseconds(kEmptyWait)
                                           : resolving
                                               ? std::chrono::microseconds(kRelayResolveWait)
                                               : std::chrono::microseconds(kRelayLongestWait);
    guard.unlock();
    const bool waited = waitOnRelaySockets(sets, wait);
    guard.lock();
    if (!waited) {
      // Not a socket of ours any more, or Winsock gave up: nothing on it can go on.
      for (Lane& lane : lanes_) lane.relay->end();
      sets.clear();
    }
    const fd_set& readable = sets.readable;
    if (FD_ISSET(waker_, &readable)) drainRelayWaker(waker_);
    if (stopping_) break;
    if (FD_ISSET(listener_, &readable)) acceptClients();
    serveRound(sets.readable, sets.writable, sets.failed);
    endDyingLanes();
    ++rounds_;
    roundDone_.notify_all();
  }
  for (Lane& lane : lanes_) lane.relay->end();
}

void OriginRelay::acceptClients() {
  for (;;) {
    const SOCKET client = ::accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    Lane& lane = lanes_.emplace_back(mode_, upstream_);
    lane.relay->attach(client);
    lane.relay->passEnds(false);
    // A connection that no request of ours is on is refused as a proxy refuses: a
    // reset before any answer would make WinINet try yet again.
    if (!lane.relay->ended() && !handOver(lane)) lane.relay->refuse(kRefusal);
  }
}

OriginRelay::Claim* OriginRelay::loneResender() const {
  Claim* found = nullptr;
  for (Claim* claim : claims_) {
    const bool lost = claim->lane_ == nullptr || claim->lane_->serverGone();
    if (claim->finished_ || claim->answered_ || !lost || !claim->everLaned_) continue;
    if (found != nullptr) return nullptr;  // two: whose it is cannot be told
    found = claim;
  }
  return found;
}

bool OriginRelay::handOver(Lane& lane) {
  const void* holder = sendTurns::handOver(turnKey_, this);
  Claim* claim =
      holder != nullptr ? static_cast<Claim*>(const_cast<void*>(holder)) : loneResender();
  // A GET is sent once more at most: WinINet would go on sending it again as long as
  // fresh connections close unanswered.
  if (claim == nullptr || claim->finished_) return false;
  if (claim->lanesTaken_ >= 2) {
    claim->refusedAgain_ = true;
    return false;
  }
  if (lane.owner != nullptr && lane.owner != claim) lane.owner->lane_ = nullptr;
  if (claim->lane_ != nullptr && claim->lane_ != lane.relay.get()) {
    // WinINet left the claim's earlier lane for this one.
    for (Lane& other : lanes_) {
      if (other.relay.get() == claim->lane_) {
        other.owner = nullptr;
        other.relay->end();
      }
    }
  }
  lane.owner = claim;
  claim->lane_ = lane.relay.get();
  claim->everLaned_ = true;
  ++claim->lanesTaken_;
  lane.relay->restartCounts();
  lane.relay->passEnds(false);
  lane.relay->allowFromServer(claim->allowed_);
  if (claim->refused_) lane.relay->refuseClientBytes();
  return true;
}

void OriginRelay::serveRound(const fd_set& readable, const fd_set& writable, const fd_set& failed) {
  static const RelayWaitSets nothing;
  const Clock::time_point now = Clock::now();
  for (Lane& lane : lanes_) {
    RelayLane& relay = *lane.relay;
    if (relay.ended() || lane.dyingFor != nullptr) continue;
    if (relay.refusing()) {
      relay.serve(readable, writable, failed);
      if (now - relay.lastActivity() >= kRefusalLinger) relay.end();
      continue;
    }
    // A request on an idle lane, or the next one on a lane whose answer is read.
    const SOCKET client = relay.client();
    if ((lane.owner == nullptr || lane.owner->answered_) && client != INVALID_SOCKET &&
        FD_ISSET(client, &readable) && bytesWaiting(client) && !handOver(lane)) {
      relay.end();
      continue;
    }
    relay.serve(readable, writable, failed);
    Claim* owner = lane.owner;
    if (owner == nullptr) {
      // Idle: nothing is expected from either side but an end, and none is kept for
      // longer than the idle limit.
      if (relay.serverGone() || relay.clientDone() ||
          now - relay.lastActivity() >= std::chrono::seconds(lane.idleSeconds)) {
        relay.end();
      }
      continue;
    }
    owner->fromServer_ = relay.bytesFromServer();
    owner->lastActivity_ = relay.lastActivity();
    owner->reachedServer_ = owner->reachedServer_ || relay.connected();
    if (!owner->answered_ && relay.serverGone() && !relay.clientDone() &&
        relay.bytesFromServer() == 0) {
      lane.dyingFor = owner;
      lane.owner = nullptr;
      owner->lane_ = nullptr;
      continue;
    }
    if (owner->answered_ || relay.serverGone() || relay.clientDone()) {
      // From here on an end is the answer's: it reaches the other side as it comes.
      relay.passEnds(true);
      relay.serve(nothing.readable, nothing.writable, nothing.failed);
    }
  }
}

void OriginRelay::endDyingLanes() {
  for (Lane& lane : lanes_) {
    if (lane.dyingFor == nullptr || !sendTurns::tryTake(turnKey_, lane.dyingFor, this)) continue;
    // The idle lanes likely met the same end: WinINet must not find one alive now.
    for (Lane& other : lanes_) {
      if (other.owner == nullptr && other.dyingFor == nullptr) other.relay->end();
    }
    lane.dyingFor = nullptr;
    lane.relay->end();
  }
}

OriginRelay::Claim::Claim(OriginRelay& relay, long idleSeconds)
    : relay_(relay), idleSeconds_(idleSeconds) {
  const std::lock_guard<std::mutex> guard(relay_.lock_);
  relay_.claims_.push_back(this);
}

OriginRelay::Claim::~Claim() {
  finish(false);
  const std::lock_guard<std::mutex> guard(relay_.lock_);
  relay_.claims_.remove(this);
}

bool OriginRelay::Claim::takeSendTurn() {
  return sendTurns::take(relay_.turnKey_, this, &relay_, [this] { return givenUp_.load(); });
}

void OriginRelay::Claim::sendReturned(bool answered) {
  {
    const std::lock_guard<std::mutex> guard(relay_.lock_);
    answered_ = answered_ || answered;
  }
  sendTurns::release(relay_.turnKey_, this);
  relay_.wakeThread();
}

void OriginRelay::Claim::newConnection() {
  const std::lock_guard<std::mutex> guard(relay_.lock_);
  sawNewConnection_ = true;
}

bool OriginRelay::Claim::tunnelOpen() const {
  const std::lock_guard<std::mutex> guard(relay_.lock_);
  // A request over a kept connection comes with no CONNECT: its tunnel was opened by
  // the exchange that made the connection.
  return lane_ != nullptr ? lane_->tunnelOpen() : !sawNewConnection_;
}

void OriginRelay::Claim::refuseClientBytes() {
  {
    const std::lock_guard<std::mutex> guard(relay_.lock_);
    refused_ = true;
    if (lane_ != nullptr) lane_->refuseClientBytes();
  }
  relay_.wakeThread();
}

void OriginRelay::Claim::wake() {
  {
    const std::lock_guard<std::mutex> guard(relay_.lock_);
    ++wakes_;
  }
  relay_.roundDone_.notify_all();
}

void OriginRelay::Claim::pump(Clock::time_point until) {
  std::unique_lock<std::mutex> guard(relay_.lock_);
  const std::uint64_t rounds = relay_.rounds_;
  const std::uint64_t wakes = wakes_;
  relay_.roundDone_.wait_until(guard, std::min(until, Clock::now() + kRelayLongestWait), [&] {
    return relay_.rounds_ != rounds || wakes_ != wakes || relay_.stopping_;
  });
}

void OriginRelay::Claim::allowFromServer(std::uint64_t total) {
  bool raised = false;
  {
    const std::lock_guard<std::mutex> guard(relay_.lock_);
    raised = total > allowed_;
    allowed_ = total;
  }
  if (raised) relay_.wakeThread();
}

std::uint64_t OriginRelay::Claim::bytesFromServer() const {
  const std::lock_guard<std::mutex> guard(relay_.lock_);
  return fromServer_;
}

OriginRelay::Clock::time_point OriginRelay::Claim::lastActivity() const {
  const std::lock_guard<std::mutex> guard(relay_.lock_);
  return lastActivity_;
}

bool OriginRelay::Claim::connected() const {
  const std::lock_guard<std::mutex> guard(relay_.lock_);
  return reachedServer_;
}

bool OriginRelay::Claim::answeredByRelay() const {
  const std::lock_guard<std::mutex> guard(relay_.lock_);
  return refusedAgain_;
}

bool OriginRelay::Claim::acceptedClient() const {
  const std::lock_guard<std::mutex> guard(relay_.lock_);
  return everLaned_;
}

void OriginRelay::Claim::finish(bool reusable) {
  {
    const std::lock_guard<std::mutex> guard(relay_.lock_);
    if (finished_) return;
    finished_ = true;
    givenUp_.store(true);
    for (Lane& lane : relay_.lanes_) {
      if (lane.dyingFor == this) {
        lane.dyingFor = nullptr;
        lane.endAsked = true;
      }
      if (lane.owner != this) continue;
      lane.owner = nullptr;
      RelayLane& relay = *lane.relay;
      const bool alive = !relay.ended() && !relay.serverGone() && !relay.clientDone() &&
                         (relay_.mode_ != RelayMode::Tunnel || relay.tunnelOpen());
      if (reusable && alive) {
        relay.restartCounts();
        relay.allowFromServer(kIdleAllowance);
        relay.passEnds(false);
        lane.idleSeconds = idleSeconds_;
      } else {
        lane.endAsked = true;
      }
    }
    lane_ = nullptr;
  }
  sendTurns::release(relay_.turnKey_, this);
  relay_.wakeThread();
}

}  // namespace larkbox
