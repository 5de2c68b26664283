// Constants for a Windows window under test that point at the local statistics service
// and image server the test set-up started (tests/start_local_server.sh): its
// ports are in the file LARKBOX_STATS_SERVICE_PORT_FILE names, and HTTPS trusts the
// tests' throw-away certificate. No settings folder, so the look-ups go to that
// service; the game's folders and the backup are the Wine prefix's own.
#pragma once

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "stats/program_constants.h"
#include "tests/stats/lookup_test_support.h"

namespace larkbox::win::testing {

// Empty when the port file is not there (the service was not started).
inline std::optional<ProgramConstants> localServiceConstants() {
  const char* portFile = std::getenv("LARKBOX_STATS_SERVICE_PORT_FILE");
  if (portFile == nullptr) return std::nullopt;
  std::ifstream ports(portFile);
  int http = 0;
  int https = 0;
  if (!(ports >> http >> https)) return std::nullopt;
  ProgramConstants constants = larkbox::testing::linkConstants();
  constants.statsServiceHost = "127.0.0.1:" + std::to_string(http);
  constants.imageNetworkHost = "127.0.0.1:" + std::to_string(https);
  constants.caFile = LARKBOX_WEB_TEST_CERT;
  constants.settingsFolder = "";
  return constants;
}

}  // namespace larkbox::win::testing
