// The real program's start-up on Windows (runProgram, as larkbox.exe runs it, with no
// other larkbox to defer to), ended at the window's first paint (first_paint.h). Its
// hosts are a closed loopback port, so no request leaves the machine and the default
// avatar's download fails at once.
#include <string>

#include "bench/win/first_paint.h"
#include "stats/program_constants.h"
#include "win/run_program.h"

int main() {
  larkbox::bench::reportFirstPaint();
  larkbox::ProgramConstants constants = larkbox::ProgramConstants::fromBuild();
  constants.statsServiceHost = "127.0.0.1:1";
  constants.imageNetworkHost = "127.0.0.1:1";
  constants.settingsFolder = std::string();  // no API key, so a look-up stays on those hosts
  return larkbox::win::runProgram(constants);
}
