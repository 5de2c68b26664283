// A front end's window as the program runs it: the window with the one binding table
// of every front end (window_bindings.h), which brings the background runner and the
// exit question on the close request. Start-up builds it through the front end
// (app::ProgramWindow, win::ProgramWindow); the window tests build it too.
#pragma once

#include <utility>

#include "layout/drawn_picture_cache.h"
#include "shell/program_start.h"
#include "shell/window_bindings.h"

namespace larkbox {

// Window: WindowControls built from the microblog address (GBK) and the store it keeps
// its drawn pictures in (layout/drawn_picture_cache.h), with raiseCreated(),
// show() and runUntilDestroyed() as StartUpWindow describes them, and
// afterFirstPaint(call), which runs call once when the window has first painted.
template <typename Window>
class ProgramWindowOf final : public StartUpWindow {
 public:
  // The session must outlive the window. The program hands the window the store on
  // its data folder; without one (the tests) the window keeps nothing. Whatever Window
  // throws when it cannot be built goes to start-up.
  ProgramWindowOf(const ProgramConstants& constants, LookUpSession& session,
                  WindowFileStore store = {})
      : window_(constants.microblogUrl, std::move(store)), bindings_(window_, constants, session) {}

  // The created event's background work (the default avatar's download) begins once
  // the window is on screen: nothing network-related is loaded before it is up.
  void raiseCreated() override {
    bindings_.holdBackgroundWork();
    window_.afterFirstPaint([this] { bindings_.releaseBackgroundWork(); });
    window_.raiseCreated();
  }
  void show() override { window_.show(); }
  void runUntilDestroyed() override { window_.runUntilDestroyed(); }

  Window& window() { return window_; }
  bool busy() const { return bindings_.busy(); }
  bool backgroundIdle() const { return bindings_.backgroundIdle(); }

 private:
  // Declared first, so it goes last: the runner's workers may still post to it while
  // the bindings cancel and wait for them.
  Window window_;
  WindowBindings bindings_;
};

}  // namespace larkbox
