// larkbox-pubg-api-service: the local stand-in of the official statistics API, for
// the demo.
//
//   larkbox-pubg-api-service [--port N] [--key KEY] [--requests-per-minute N]
//
// Serves HTTPS on 127.0.0.1 only, with the certificate this build generated, until it
// gets SIGINT or SIGTERM. The accepted key defaults to "larkbox-demo-key"; it is never
// printed whole.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/pubg_api_service/api_fixtures.h"
#include "tools/pubg_api_service/pubg_api_service.h"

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
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--port") {
      options.port = std::atoi(argv[i + 1]);
    } else if (flag == "--key") {
      options.acceptedKey = argv[i + 1];
    } else if (flag == "--requests-per-minute") {
      options.requestsPerMinute = std::atoi(argv[i + 1]);
    } else {
      std::fprintf(stderr, "usage: %s [--port N] [--key KEY] [--requests-per-minute N]\n", argv[0]);
      return 2;
    }
  }

  // The signals are taken by sigwait below, so the server thread must not get them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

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

  int signal = 0;
  sigwait(&stopSignals, &signal);
  service.stop();
  return 0;
}
