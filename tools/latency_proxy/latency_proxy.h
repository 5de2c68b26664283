// A loopback TCP proxy that makes a link long: every chunk it reads from one side
// reaches the other side half a round trip later, both ways, so that one exchange
// through it costs one round-trip time, as over a real line. A new connection costs
// one more before its first bytes go (the TCP handshake: on loopback the connect
// returns at once, so the proxy holds the client's first bytes that much longer); a
// TLS handshake costs its own exchanges. For measures of how many round trips a
// look-up waits on, and of how many connections it opens (connectionsAccepted).
//
// It listens on 127.0.0.1 and connects each accepted connection to the target, then
// moves bytes unchanged and in order; an end of stream (a half-close) is passed on
// after the same delay, a reset ends both connections. Linux only; the Windows
// program under Wine reaches it on 127.0.0.1 like the other stand-ins.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace larkbox::tools {

struct LatencyProxyOptions {
  int listenPort = 0;  // 0: any free port
  std::string targetHost = "127.0.0.1";
  int targetPort = 0;
  std::chrono::milliseconds roundTrip{100};
};

class LatencyProxy final {
 public:
  explicit LatencyProxy(LatencyProxyOptions options);
  ~LatencyProxy();
  LatencyProxy(const LatencyProxy&) = delete;
  LatencyProxy& operator=(const LatencyProxy&) = delete;

  // Listens and starts forwarding on a thread of its own. False when the port is taken
  // or the target's name does not resolve.
  bool start();
  // Closes every connection and the listening port; safe to call twice.
  void stop();

  int port() const { return port_; }
  // Connections accepted since the start (each is one connection to the target).
  int connectionsAccepted() const { return accepted_.load(); }

  // Called on the proxy's thread after each accepted connection, with the new count.
  void onAccepted(std::function<void(int)> observer);

 private:
  struct Loop;
  LatencyProxyOptions options_;
  std::unique_ptr<Loop> loop_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> accepted_{0};
  std::function<void(int)> observer_;
};

}  // namespace larkbox::tools
