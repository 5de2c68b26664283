// larkbox as the end-to-end tests run it: the very program of larkbox.exe
// (win/single_instance.h, win/run_program.h), built with constants that point at the
// local statistics service the test set-up started instead of the build's hosts. Exit
// code 2 when that service is not running.
#include <windows.h>

#include "tests/win/local_service.h"
#include "win/single_instance.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
  const std::optional<larkbox::ProgramConstants> constants =
      larkbox::win::testing::localServiceConstants();
  if (!constants) return 2;
  return larkbox::win::runProgramOnce(*constants);
}
