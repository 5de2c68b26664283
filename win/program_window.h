// The Windows window as the program runs it: the window with the one binding table of
// every front end (shell/window_bindings.h), which brings the background runner and
// the exit box on the close request. Start-up builds this; the window tests build it
// too.
#pragma once

#include "shell/program_start.h"
#include "shell/window_bindings.h"
#include "win/main_window.h"

namespace larkbox::win {

class ProgramWindow final : public StartUpWindow {
 public:
  // The session must outlive the window. Throws WindowError when the window cannot be
  // built.
  ProgramWindow(const ProgramConstants& constants, LookUpSession& session);

  void raiseCreated() override { window_.raiseCreated(); }
  void show() override { window_.show(); }
  void runUntilDestroyed() override { window_.runUntilDestroyed(); }

  MainWindow& window() { return window_; }
  bool busy() const { return bindings_.busy(); }
  bool backgroundIdle() const { return bindings_.backgroundIdle(); }

 private:
  // Declared first, so it goes last: the runner's workers may still post to it while
  // the bindings cancel and wait for them.
  MainWindow window_;
  WindowBindings bindings_;
};

}  // namespace larkbox::win
