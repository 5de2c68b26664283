// The bounds every HTTP exchange of the program stays within.
//
// A server may be dead, silent, slow on purpose or hostile. Whatever it does, one
// exchange (webRequest or downloadBytes, redirects included) ends within these limits:
//   - connect:  name look-up, TCP connect and TLS handshake together;
//   - stall:    no byte moving either way for that long (counted from the start of the
//               exchange, so it must be longer than the connect limit);
//   - deadline: the whole exchange, however the bytes trickle;
//   - body:     bytes of body kept; a larger body is cut there;
//   - headers:  bytes of all header lines received, interim answers, redirects and
//               trailers included;
//   - idle:     how long a kept connection (TransferRequest::keepConnection) waits
//               unused for the next exchange before it is closed.
// A limit that strikes ends the exchange like a read that fails: the caller gets the
// body that arrived until then (at most the body limit). The values and why they were
// chosen are in docs/notes/web.md.
#pragma once

#include <cstddef>

namespace larkbox {

struct ExchangeLimits final {
  long connectSeconds = 10;
  long stallSeconds = 15;
  long deadlineSeconds = 30;
  std::size_t maxBodyBytes = std::size_t{16} * 1024 * 1024;
  std::size_t maxHeaderBytes = std::size_t{256} * 1024;
  long idleSeconds = 45;
};

// The limits in force. The program never changes them; tests and benchmarks replace
// them through ScopedLimitsForTest, so that a "server that never answers" case ends
// quickly or a benchmark may fetch a body larger than any real answer.
ExchangeLimits activeLimits();

// The limits with the body limit lowered to cap, for an exchange whose caller knows how
// large its answer can be; a cap of 0, or one above the body limit, changes nothing.
ExchangeLimits withBodyCap(ExchangeLimits limits, std::size_t cap);

// Test and benchmark only: replaces the limits for the lifetime of the object, then
// restores them. Exchanges read the limits when they start.
class ScopedLimitsForTest final {
 public:
  explicit ScopedLimitsForTest(ExchangeLimits replacement);
  ~ScopedLimitsForTest();
  ScopedLimitsForTest(const ScopedLimitsForTest&) = delete;
  ScopedLimitsForTest& operator=(const ScopedLimitsForTest&) = delete;

 private:
  ExchangeLimits saved_;
};

}  // namespace larkbox
