// Constants for window tests that must not reach anything: closed loopback ports for
// both services, an opener that does nothing, and a configuration folder that does
// not exist, so a preset button clicked in a test never touches a real game.
#pragma once

#include "stats/program_constants.h"

namespace larkbox {

inline ProgramConstants offlineConstants() {
  ProgramConstants constants;
  constants.statsServiceHost = "127.0.0.1:1";
  constants.imageNetworkHost = "127.0.0.1:1";
  constants.microblogUrl = "weibo.example/larkbox";
  constants.urlOpener = "true";
  constants.appDataFolder = Text("/nonexistent-larkbox-test/AppData/Roaming\\");
  return constants;
}

}  // namespace larkbox
