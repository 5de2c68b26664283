// Constants for window tests that must not reach anything: closed loopback ports for
// both services, an opener that does nothing, and a configuration folder and a data
// folder that do not exist, so a preset button clicked in a test never touches a real
// game or the user's own backup; the game is a program no one runs.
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
  constants.dataFolder = Text("/nonexistent-larkbox-test/share\\");
  constants.gameProgram = "larkbox-test-no-such-game.exe";
  return constants;
}

}  // namespace larkbox
