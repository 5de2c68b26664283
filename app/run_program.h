// The program on Qt: the shared start-up sequence (shell/program_start.h) with the Qt
// window, inside the QApplication that main made.
#pragma once

#include "stats/program_constants.h"

namespace larkbox::app {

// Runs the whole program with these constants and returns its exit code: 0 after the
// window was closed, -1 when it could not be built (a message box says so first).
int runProgram(const ProgramConstants& constants);

}  // namespace larkbox::app
