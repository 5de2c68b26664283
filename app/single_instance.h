// One larkbox per user: a second start brings the first one's window forward and ends.
//
// The first start holds a lock file in the user's runtime folder (QLockFile,
// "larkbox.lock"; Qt removes it when the holder is gone, as after a crash) and listens
// on a local socket beside it ("larkbox.socket", the user's alone). A start that finds
// the lock held connects to that socket and ends with exit code 0; the connection makes
// the first restore its window if minimised, raise it and make it the active window.
// The decision sits here, in the Qt front end's start, because raising a window is the
// toolkit's work; the Windows front end does the same with its own means
// (win/single_instance.h).
#pragma once

#include "stats/program_constants.h"

namespace larkbox::app {

// Runs runProgram(constants) (run_program.h) when no other larkbox of the user runs,
// holding the lock and answering later starts until it returns. Otherwise asks the running one
// to come forward (trying for up to 3 s while it starts up) and returns 0 without a
// window of its own. When no lock file can be made at all (no runtime folder to write
// in), the program runs as if it were the only one.
int runProgramOnce(const ProgramConstants& constants);

}  // namespace larkbox::app
