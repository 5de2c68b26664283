// How long an exchange takes through the latency proxy, in round trips of its set
// time, against the same exchanges straight to the server (the baseline, measured in
// the same run): a new connection's first exchange should cost two (the TCP handshake
// and the exchange), each later one one.
//
//   latency_proxy_bench [rtt-ms] [exchanges]      (100 and 10 by default)
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "test_servers.h"
#include "tools/latency_proxy/latency_proxy.h"

namespace {

using Clock = std::chrono::steady_clock;
using larkbox::testing::Socket;

// An echo server: every byte it reads goes straight back.
class EchoServer final {
 public:
  EchoServer()
      : server_([](Socket socket, const std::string& first) {
          larkbox::testing::sendAll(socket, first);
          char buffer[4096];
          while (larkbox::testing::waitReadable(socket, 10000)) {
            const auto got = ::recv(socket, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            larkbox::testing::sendAll(socket, std::string(buffer, static_cast<std::size_t>(got)));
          }
          return larkbox::testing::RawTestServer::After::Close;
        }) {}
  int port() const { return server_.port(); }

 private:
  larkbox::testing::RawTestServer server_;
};

// One request of a head's size and its echo, on a connection.
double exchangeMilliseconds(Socket socket) {
  const std::string request = "ping\r\n\r\n";
  const Clock::time_point start = Clock::now();
  larkbox::testing::sendAll(socket, request);
  std::string got;
  char buffer[64];
  while (got.size() < request.size() && larkbox::testing::waitReadable(socket, 10000)) {
    const auto n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Costs {
  double first = 0;  // connect and the first exchange
  double later = 0;  // the mean of the later exchanges
};

Costs measure(int port, int exchanges) {
  Costs costs;
  const Clock::time_point start = Clock::now();
  const Socket socket = larkbox::testing::connectToLoopback(port);
  exchangeMilliseconds(socket);
  costs.first = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  for (int i = 0; i < exchanges; ++i) costs.later += exchangeMilliseconds(socket);
  costs.later /= exchanges;
  larkbox::testing::closeSocket(socket);
  return costs;
}

}  // namespace

int main(int argc, char** argv) {
  const int rtt = argc > 1 ? std::atoi(argv[1]) : 100;
  const int exchanges = argc > 2 ? std::atoi(argv[2]) : 10;
  EchoServer echo;
  larkbox::tools::LatencyProxyOptions options;
  options.targetPort = echo.port();
  options.roundTrip = std::chrono::milliseconds(rtt);
  larkbox::tools::LatencyProxy proxy(options);
  if (!proxy.start()) {
    std::fprintf(stderr, "the proxy did not start\n");
    return 1;
  }
  const Costs direct = measure(echo.port(), exchanges);
  const Costs proxied = measure(proxy.port(), exchanges);
  std::printf("round trip set: %d ms, %d exchanges after the first\n", rtt, exchanges);
  std::printf("%-36s %10s %12s\n", "", "direct", "proxy");
  std::printf("%-36s %9.2f ms %9.2f ms = %.2f round trips\n", "connect and first exchange",
              direct.first, proxied.first, proxied.first / rtt);
  std::printf("%-36s %9.2f ms %9.2f ms = %.2f round trips\n", "each later exchange", direct.later,
              proxied.later, proxied.later / rtt);
  std::printf("connections accepted by the proxy: %d\n", proxy.connectionsAccepted());
  return 0;
}
