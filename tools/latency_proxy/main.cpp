// larkbox-latency-proxy: a long link on loopback, for measures of round trips and
// connections (latency_proxy.h).
//
//   larkbox-latency-proxy --target HOST:PORT --rtt-ms N [--port N] [--port-file FILE]
//                         [--count-file FILE]
//
// Listens on 127.0.0.1 (any free port unless --port is given) and forwards each
// connection to the target, every chunk held for half of N milliseconds each way, until
// it gets SIGINT or SIGTERM. --port-file writes the port once it listens;
// --count-file holds the number of connections accepted so far, rewritten whole after
// each; the number is also printed on a line of its own ("connections 3") as each
// comes, and at the end.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/latency_proxy/latency_proxy.h"
#include "tools/service_process.h"

int main(int argc, char** argv) {
  using larkbox::tools::LatencyProxy;
  using larkbox::tools::LatencyProxyOptions;

  LatencyProxyOptions options;
  std::string portFile;
  std::string countFile;
  bool targetGiven = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--target" && value.rfind(':') != std::string::npos) {
      options.targetHost = value.substr(0, value.rfind(':'));
      options.targetPort = std::atoi(value.c_str() + value.rfind(':') + 1);
      targetGiven = true;
    } else if (flag == "--rtt-ms") {
      options.roundTrip = std::chrono::milliseconds(std::atoi(value.c_str()));
    } else if (flag == "--port") {
      options.listenPort = std::atoi(value.c_str());
    } else if (flag == "--port-file") {
      portFile = value;
    } else if (flag == "--count-file") {
      countFile = value;
    } else {
      targetGiven = false;
      break;
    }
  }
  if (!targetGiven || argc % 2 == 0) {
    std::fprintf(stderr,
                 "usage: %s --target HOST:PORT --rtt-ms N [--port N] [--port-file FILE] "
                 "[--count-file FILE]\n",
                 argv[0]);
    return 2;
  }

  const sigset_t stopSignals = larkbox::tools::blockStopSignals();
  LatencyProxy proxy(options);
  proxy.onAccepted([&countFile](int count) {
    std::printf("connections %d\n", count);
    std::fflush(stdout);
    larkbox::tools::writePortFile(countFile, std::to_string(count));
  });
  if (!proxy.start()) {
    std::fprintf(stderr, "cannot start: port %d busy, or target %s unknown\n", options.listenPort,
                 options.targetHost.c_str());
    return 1;
  }
  std::printf("latency proxy: 127.0.0.1:%d -> %s:%d, %lld ms round trip\n", proxy.port(),
              options.targetHost.c_str(), options.targetPort,
              static_cast<long long>(options.roundTrip.count()));
  std::fflush(stdout);
  larkbox::tools::writePortFile(countFile, "0");
  larkbox::tools::writePortFile(portFile, std::to_string(proxy.port()));

  larkbox::tools::waitForStopSignal(stopSignals);
  proxy.stop();
  std::printf("connections %d\n", proxy.connectionsAccepted());
  return 0;
}
