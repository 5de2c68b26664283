// How long an HTTP exchange may wait before it gives up with what has arrived.
//
// Every request of the program runs on the GUI thread, so a dead or silent server
// must not freeze the window for ever. Two limits apply to webRequest and to the
// avatar download alike:
//   - connect: name look-up, TCP connect and TLS handshake together;
//   - stall: no byte moving either way for that many seconds, counted from the start
//     of the exchange (so it must be longer than the connect limit); a transfer that
//     keeps trickling is never cut, however slow.
// A limit that strikes ends the call like a connection that broke: the caller gets
// the bytes that arrived before it.
#pragma once

namespace larkbox {

inline constexpr long kConnectTimeoutSeconds = 10;
inline constexpr long kStallTimeoutSeconds = 15;

// The limits in force. The program never changes them; tests shorten them through
// ScopedTimeoutsForTest so that a "server that never answers" case ends quickly.
struct Timeouts final {
  long connectSeconds = kConnectTimeoutSeconds;
  long stallSeconds = kStallTimeoutSeconds;
};

inline Timeouts& activeTimeouts() {
  static Timeouts timeouts;
  return timeouts;
}

// Test-only: replaces the limits for the lifetime of the object, then restores them.
class ScopedTimeoutsForTest final {
 public:
  explicit ScopedTimeoutsForTest(Timeouts replacement) : saved_(activeTimeouts()) {
    activeTimeouts() = replacement;
  }
  ~ScopedTimeoutsForTest() { activeTimeouts() = saved_; }
  ScopedTimeoutsForTest(const ScopedTimeoutsForTest&) = delete;
  ScopedTimeoutsForTest& operator=(const ScopedTimeoutsForTest&) = delete;

 private:
  Timeouts saved_;
};

}  // namespace larkbox
