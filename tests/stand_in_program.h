// The program's handlers as every front end runs them (shell's WindowBindings: the
// background runner, the look-up context and the one binding table) over the stand-in
// window, for the tests of what the handlers do. The window's thread is the test's:
// settle() runs the runner's results on it as they come back.
#pragma once

#include <chrono>
#include <string>

#include "shell/window_bindings.h"
#include "stats/lookup_session.h"
#include "stats/program_constants.h"
#include "tests/stand_in_window.h"
#include "text/gbk.h"

namespace larkbox::testing {

class StandInProgram final {
 public:
  explicit StandInProgram(const ProgramConstants& constants)
      : window(gbkToUtf8(constants.microblogUrl)), bindings_(window, constants, session) {}

  // Runs the background work's results until no job is left; false when one is still
  // running after the time limit.
  bool settle(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return window.runUntil([this] { return bindings_.backgroundIdle(); }, limit);
  }
  // A click, and what it started run to its end.
  bool click(ControlId control) {
    window.click(control);
    return settle();
  }
  // The name typed into "ID", then a click.
  bool lookUp(const std::string& utf8Name, ControlId button = ControlId::Avatar) {
    window.setContent(ControlId::NameBox, utf8ToGbk(utf8Name));
    return click(button);
  }
  bool busy() const { return bindings_.busy(); }

  StandInWindow window;
  LookUpSession session;

 private:
  // Goes first: the runner cancels its jobs and waits for their workers.
  WindowBindings bindings_;
};

}  // namespace larkbox::testing
