// The Windows window as the program runs it (shell/program_window.h). Building it
// throws WindowError when Windows refuses the window.
#pragma once

#include "shell/program_window.h"
#include "win/main_window.h"

namespace larkbox::win {

using ProgramWindow = ProgramWindowOf<MainWindow>;

}  // namespace larkbox::win
