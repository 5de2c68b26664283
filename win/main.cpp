// larkbox.exe: the program with the values of this build.
#include <windows.h>

#include "stats/program_constants.h"
#include "win/single_instance.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
  return larkbox::win::runProgramOnce(larkbox::ProgramConstants::fromBuild());
}
