// larkbox-pubg-api-service: the local stand-in of the official statistics API, for
// the demo and the Windows window tests.
//
//   larkbox-pubg-api-service [--port N] [--key KEY] [--requests-per-minute N]
//                            [--answer-delay-ms N] [--slow-match-delay-ms N]
//                            [--cert PEM --key-file PEM] [--port-file FILE]
//
// Serves HTTPS on 127.0.0.1 only, with the certificate this build generated (or the
// certificate and key given), until it gets SIGINT or SIGTERM. The accepted key
// defaults to "larkbox-demo-key"; it is never printed whole. --port-file writes the
// port into FILE once the server listens. --answer-delay-ms holds every answer back
// (a long link); --slow-match-delay-ms sets the slow-matches player's delay per match
// answer (1000 by default).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/pubg_api_service/pubg_api_service.h"
#include "tools/service_process.h"
#include "tools/stand_in_answers/api_fixtures.h"

namespace {

std::string masked(const std::string& key) {
  return key.size() <= 4 ? std::string(key.size(), '*')
                         : key.substr(0, 4) + std::string(key.size() - 4, '*');
}

}  // namespace

int main(int argc, char** argv) {
  using larkbox::tools::PubgApiService;
  using larkbox::tools::PubgApiServiceOptions;

  PubgApiServiceOptions options = PubgApiServiceOptions::forBuild();
  std::string portFile;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const char* value = argv[i + 1];
    if (flag == "--port") {
      options.port = std::atoi(value);
    } else if (flag == "--key") {
      options.acceptedKey = value;
    } else if (flag == "--requests-per-minute") {
      options.requestsPerMinute = std::atoi(value);
    } else if (flag == "--answer-delay-ms") {
      options.answerDelay = std::chrono::milliseconds(std::atoi(value));
    } else if (flag == "--slow-match-delay-ms") {
      options.slowMatchDelay = std::chrono::milliseconds(std::atoi(value));
    } else if (flag == "--cert") {
      options.certFile = value;
    } else if (flag == "--key-file") {
      options.keyFile = value;
    } else if (flag == "--port-file") {
      portFile = value;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--port N] [--key KEY] [--requests-per-minute N] "
                   "[--answer-delay-ms N] [--slow-match-delay-ms N] "
                   "[--cert PEM --key-file PEM] [--port-file FILE]\n",
                   argv[0]);
      return 2;
    }
  }

  const sigset_t stopSignals = larkbox::tools::blockStopSignals();

  PubgApiService service(options);
  if (!service.start()) {
    std::fprintf(stderr, "cannot start: port %d busy, or certificate %s unreadable\n", options.port,
                 options.certFile.c_str());
    return 1;
  }
  std::printf("official API stand-in: https://%s/shards/steam/...\n", service.host().c_str());
  std::printf("accepted key:          %s\n", masked(options.acceptedKey).c_str());
  std::printf("requests per minute:   %s\n", options.requestsPerMinute > 0
                                                 ? std::to_string(options.requestsPerMinute).c_str()
                                                 : "no limit");
  std::printf("known players:        ");
  for (const auto& player : larkbox::tools::apiPlayers())
    std::printf(" %s", std::string(player.name).c_str());
  std::printf("\n");
  std::fflush(stdout);
  larkbox::tools::writePortFile(portFile, std::to_string(service.port()));

  larkbox::tools::waitForStopSignal(stopSignals);
  service.stop();
  return 0;
}
