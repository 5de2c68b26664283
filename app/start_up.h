// The program's spine on Qt: the shared start-up sequence (shell/program_start.h)
// with the Qt window.
#pragma once

#include "stats/program_constants.h"
#include "shell/program_start.h"

namespace larkbox {

// Runs the program inside an existing QApplication: builds the global objects,
// registers exitCleanUp, loads MainWindow and raises its created event before the
// window is first shown, runs the message loop until the window is gone, then runs
// the exit handlers and returns 0. A window that cannot be built is reported in a
// message box and gives -1; the exit handlers do not run then.
int startUp(const ProgramConstants& constants);

}  // namespace larkbox
