// The Qt window as the program runs it: the window with the one binding table of every
// front end (shell/window_bindings.h), which brings the background runner and the exit
// box on the close request. Start-up builds this; the window tests build it too.
#pragma once

#include "app/main_window.h"
#include "shell/program_start.h"
#include "shell/window_bindings.h"

namespace larkbox::app {

class ProgramWindow final : public StartUpWindow {
 public:
  // The session must outlive the window.
  ProgramWindow(const ProgramConstants& constants, LookUpSession& session);

  void raiseCreated() override { window_.raiseCreated(); }
  void show() override { window_.show(); }
  void runUntilDestroyed() override;

  MainWindow& window() { return window_; }
  bool busy() const { return bindings_.busy(); }
  bool backgroundIdle() const { return bindings_.backgroundIdle(); }

 private:
  // Declared first, so it goes last: the runner's workers may still post to it while
  // the bindings cancel and wait for them.
  MainWindow window_;
  WindowBindings bindings_;
};

}  // namespace larkbox::app
