// The program on Windows: the platform set up (OLE, GDI+), the shared start-up
// sequence (shell/program_start.h) with the Win32 window, the platform shut down.
#pragma once

#include "stats/program_constants.h"

namespace larkbox::win {

// Runs the whole program with these constants and returns its exit code: 0 after the
// window was closed, -1 when it could not be built (a message box says so first).
int runProgram(const ProgramConstants& constants);

}  // namespace larkbox::win
