// larkbox-stats-service: the local statistics service and image server of the demo and
// of the Windows window tests.
//
//   larkbox-stats-service [--http-port N] [--https-port M] [--cert PEM --key PEM]
//                         [--port-file FILE]
//
// Serves on 127.0.0.1 only, with the certificate and avatars this build generated (or
// the certificate and key given), until it gets SIGINT or SIGTERM. --port-file writes
// "<http port> <https port>" into FILE once both servers listen.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/service_process.h"
#include "tools/stand_in_answers/known_players.h"
#include "tools/stats_service/stats_service.h"

int main(int argc, char** argv) {
  using larkbox::tools::StatsService;
  using larkbox::tools::StatsServiceOptions;

  StatsServiceOptions options = StatsServiceOptions::forBuild();
  std::string portFile;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const char* value = argv[i + 1];
    if (flag == "--http-port") {
      options.httpPort = std::atoi(value);
    } else if (flag == "--https-port") {
      options.httpsPort = std::atoi(value);
    } else if (flag == "--cert") {
      options.certFile = value;
    } else if (flag == "--key") {
      options.keyFile = value;
    } else if (flag == "--port-file") {
      portFile = value;
    } else {
      std::fprintf(
          stderr,
          "usage: %s [--http-port N] [--https-port M] [--cert PEM --key PEM] [--port-file FILE]\n",
          argv[0]);
      return 2;
    }
  }
  if ((argc - 1) % 2 != 0) {
    std::fprintf(stderr, "%s: every option takes a value\n", argv[0]);
    return 2;
  }

  const sigset_t stopSignals = larkbox::tools::blockStopSignals();

  StatsService service(options);
  if (!service.start()) {
    std::fprintf(stderr, "cannot start: ports %d/%d busy, or certificate %s unreadable\n",
                 options.httpPort, options.httpsPort, options.certFile.c_str());
    return 1;
  }
  std::printf("statistics service: http://%s/pubgx/ajax2\n", service.statsHost().c_str());
  std::printf("avatars:            https://%s/steamcommunity/public/images/avatars/\n",
              service.imageHost().c_str());
  std::printf("certificate:        %s\n", options.certFile.c_str());
  std::printf("known players:     ");
  for (const auto& player : larkbox::tools::knownPlayers()) {
    std::printf(" %s", std::string(player.utf8Name).c_str());
  }
  std::printf("\n");
  std::fflush(stdout);
  larkbox::tools::writePortFile(
      portFile, std::to_string(service.httpPort()) + ' ' + std::to_string(service.httpsPort()));

  larkbox::tools::waitForStopSignal(stopSignals);
  service.stop();
  return 0;
}
