// What a look-up handler works with: the window it reads and writes, the session the
// look-ups share, the runner their exchanges run on, and the constants of the build.
#pragma once

#include "layout/window_controls.h"
#include "stats/background_runner.h"
#include "stats/lookup_session.h"
#include "stats/program_constants.h"

namespace larkbox {

// The window, session and runner outlive every job the runner applies.
struct LookUpContext final {
  WindowControls& window;
  LookUpSession& session;
  BackgroundRunner& runner;
  ProgramConstants constants;
};

}  // namespace larkbox
