// The Qt window as the program runs it (shell/program_window.h).
#pragma once

#include "app/main_window.h"
#include "shell/program_window.h"

namespace larkbox::app {

using ProgramWindow = ProgramWindowOf<MainWindow>;

}  // namespace larkbox::app
