// The Windows window as the program runs it: the window, the background runner whose
// completions reach the window's thread through the window's post function, and the
// one binding table of every front end (shell/window_bindings.h), with the exit box on
// the window's close request. Start-up builds this; the window tests build it too.
#pragma once

#include "stats/background_runner.h"
#include "stats/lookups.h"
#include "shell/program_start.h"
#include "win/main_window.h"

namespace larkbox::win {

class WindowsProgramWindow final : public ProgramWindow {
 public:
  // The session must outlive the window. Throws WindowError when the window cannot be
  // built.
  WindowsProgramWindow(const ProgramConstants& constants, LookUpSession& session);
  ~WindowsProgramWindow() override;

  void raiseCreated() override { window_.raiseCreated(); }
  void show() override { window_.show(); }
  void runUntilDestroyed() override { window_.runUntilDestroyed(); }

  MainWindow& window() { return window_; }
  // Whether a look-up is running (the busy cursor shows), and whether no background
  // work at all is running (the default avatar's download included).
  bool busy() const { return runner_.busy(); }
  bool backgroundIdle() const { return runner_.idle(); }

 private:
  // Declared first, so it goes last: the runner's workers may still post to it while
  // the runner cancels and waits for them.
  MainWindow window_;
  BackgroundRunner runner_;
  LookUpContext lookUps_;
};

}  // namespace larkbox::win
