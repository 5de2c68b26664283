// One larkbox per user session on Windows: a second start brings the first one's window
// forward and ends.
//
// The first start creates a named mutex for the session; the system removes it when
// that process ends, however it ends. A start that finds the mutex there looks for the
// first window by its title ("云雀盒~v1.0", layout/layout.h), restores it when minimised
// (ShowWindow(SW_RESTORE)), brings it (or the box open over it) to the foreground
// (SetForegroundWindow: Windows lets the program the user has just started hand the
// foreground on), and ends with exit code 0. The Qt front end does the same with its
// own means (app/single_instance.h).
#pragma once

#include "stats/program_constants.h"

namespace larkbox::win {

// runProgram(constants) (run_program.h) when no other larkbox runs in the session,
// holding the mutex until it returns; otherwise the first window forward (looked for
// for up to 3 s while the first one builds it) and 0.
int runProgramOnce(const ProgramConstants& constants);

}  // namespace larkbox::win
