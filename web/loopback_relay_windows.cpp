/*
 * Listens on a loopback port for a single client, hands that connection to a lane and moves its
 * bytes each time the transfer's thread pumps. Another thread interrupts a waiting pump through a
 * UDP socket connected to itself. The turn to send is given back when the client arrives or when
 * the send call returns, and the destructor releases it too, for a hop that saw neither.
 */
#include "web/loopback_relay_windows.h"

#include <algorithm>
#include <utility>

#include "web/send_turns_windows.h"

namespace larkbox {
namespace {

sockaddr_in loopback(unsigned short port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

}  // namespace

SOCKET openRelayWaker() {
  if (!relaySocketsStarted()) return INVALID_SOCKET;
  SOCKET waker = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (waker == INVALID_SOCKET) return waker;
  sockaddr_in address = loopback(0);
  int length = sizeof address;
  // Port 0 lets the system choose, and getsockname() reads the choice back. Connecting the socket
  // to its own address makes a plain send() on it arrive at its own recv().
  if (::bind(waker, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(waker, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::connect(waker, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      !makeNonBlocking(waker)) {
    closeRelaySocket(waker);
  }
  return waker;
}

void drainRelayWaker(SOCKET waker) {
  char drained[16];
  // This relies on the socket being non-blocking: once the queued wakes are read, recv() fails
  // instead of waiting.
  while (::recv(waker, drained, sizeof drained, 0) > 0) {
  }
}

SOCKET openRelayListener(int backlog, int& port) {
  port = 0;
  if (!relaySocketsStarted()) return INVALID_SOCKET;
  SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = loopback(0);
  int length = sizeof address;
  if (listener == INVALID_SOCKET ||
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener, backlog) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      !makeNonBlocking(listener)) {
    closeRelaySocket(listener);
    return INVALID_SOCKET;
  }
  port = ntohs(address.sin_port);
  return listener;
}

LoopbackRelay::LoopbackRelay(RelayMode mode, const RelayUpstream& upstream, std::string turnKey)
    : turnKey_(std::move(turnKey)), lane_(mode, upstream) {
  waker_ = openRelayWaker();
  listener_ = openRelayListener(1, port_);
  // One socket without the other is no use, so port_ goes back to 0 even when the listener did get
  // a port.
  if (waker_ == INVALID_SOCKET || listener_ == INVALID_SOCKET) {
    port_ = 0;
    end();
  }
}

LoopbackRelay::~LoopbackRelay() {
  end();
  closeRelaySocket(waker_);
  sendTurns::release(turnKey_, this);
}

bool LoopbackRelay::takeSendTurn() {
  return sendTurns::take(turnKey_, this, nullptr, [this] { return finished_.load(); });
}

void LoopbackRelay::sendReturned(bool answered) {
  if (answered) lane_.refuseFurtherClientBytes();
  sendTurns::release(turnKey_, this);
}

void LoopbackRelay::wake() {
  if (waker_ != INVALID_SOCKET) ::send(waker_, "w", 1, 0);
}

void LoopbackRelay::finish(bool /*reusable*/) {
  // Atomic because takeSendTurn() tests it on the worker's thread while the transfer's thread sets
  // it here.
  finished_.store(true);
  end();
}

void LoopbackRelay::end() {
  closeRelaySocket(listener_);
  lane_.end();
}

void LoopbackRelay::pump(Clock::time_point until) {
  RelayWaitSets sets;
  fd_set& readable = sets.readable;
  if (waker_ != INVALID_SOCKET) FD_SET(waker_, &readable);
  // Once ended, only a wake (or the time) ends the wait.
  if (!lane_.ended() && listener_ != INVALID_SOCKET) FD_SET(listener_, &readable);
  const bool resolving = lane_.watch(sets.readable, sets.writable, sets.failed);

  // The nearer bound wins: with until 20 ms away the wait is at most 20 ms, with it 5 s away at
  // most kRelayLongestWait, so the caller can look at its limits in between.
  auto wait = std::min<Clock::duration>(until - Clock::now(), kRelayLongestWait);
  if (resolving) wait = std::min<Clock::duration>(wait, kRelayResolveWait);
  if (!waitOnRelaySockets(sets, std::chrono::duration_cast<std::chrono::microseconds>(wait))) {
    end();
    return;
  }
  // Drained before the check for an ended lane; otherwise a wake would stay readable and each
  // later pump would return at once.
  if (waker_ != INVALID_SOCKET && FD_ISSET(waker_, &readable)) drainRelayWaker(waker_);
  if (lane_.ended()) return;
  if (listener_ != INVALID_SOCKET && FD_ISSET(listener_, &readable)) {
    const SOCKET client = ::accept(listener_, nullptr, nullptr);
    // One client per hop: a second connection is refused, not left waiting.
    closeRelaySocket(listener_);
    if (client == INVALID_SOCKET) {
      end();
      return;
    }
    acceptedClient_ = true;
    // The request has arrived at its own relay: the next one to the server may go.
    sendTurns::release(turnKey_, this);
    lane_.attach(client);
    if (lane_.ended()) return;
  }
  // A client accepted just above is in none of these sets, which were filled before it existed;
  // the next pump is the first to watch it.
  lane_.serve(sets.readable, sets.writable, sets.failed);
}

}  // namespace larkbox
