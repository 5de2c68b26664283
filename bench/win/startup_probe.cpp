// The real program's start-up on Windows (runProgram, as larkbox.exe runs it, with no
// other larkbox to defer to), ended at the window's first paint (first_paint.h). Its
// hosts are a closed loopback port, so no request leaves the machine and the default
// avatar's download fails at once.
//
//   larkbox_win_startup_probe.exe DATA_FOLDER [--keep]
//
// DATA_FOLDER stands for the user's local application data: what the window keeps of
// its drawn pictures goes there (an empty folder is a first start). With --keep the
// program goes on after the measure until what it drew is kept, and ends through its
// message loop.
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "bench/win/first_paint.h"
#include "stats/program_constants.h"
#include "win/run_program.h"
#include "win/wide_text.h"

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count < 2) return 2;
  const bool keep = count > 2 && std::wstring(arguments[2]) == L"--keep";
  larkbox::bench::reportFirstPaint(keep ? larkbox::bench::AfterTheMeasure::LeaveMessageLoop
                                        : larkbox::bench::AfterTheMeasure::Exit);
  larkbox::ProgramConstants constants = larkbox::ProgramConstants::fromBuild();
  constants.statsServiceHost = "127.0.0.1:1";
  constants.imageNetworkHost = "127.0.0.1:1";
  constants.settingsFolder = std::string();  // no API key, so a look-up stays on those hosts
  constants.dataFolder = larkbox::win::gbkFromWide(arguments[1]);
  LocalFree(arguments);
  return larkbox::win::runProgram(constants);
}
