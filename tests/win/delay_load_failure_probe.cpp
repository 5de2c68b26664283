// A program with the window's delay-load failure report (win/delay_load_failure.h) that
// calls into a DLL Windows does not have ("dll"), or a function kernel32 does not have
// ("function"), through delay-import libraries made for the test (CMakeLists.txt):
// delay_load_failure_test.sh answers the box and reads the exit code.
#include <cstdio>
#include <cstring>

#include "win/delay_load_failure.h"

extern "C" __declspec(dllimport) int LarkboxAbsentFunction();
extern "C" __declspec(dllimport) int LarkboxNoSuchKernelFunction();

int main(int argc, char** argv) {
  larkbox::win::reportFailedDelayLoads();
  const bool missingFunction = argc > 1 && std::strcmp(argv[1], "function") == 0;
  const int result = missingFunction ? LarkboxNoSuchKernelFunction() : LarkboxAbsentFunction();
  // Not reached: the report ends the process.
  std::printf("the call returned %d\n", result);
  return 0;
}
