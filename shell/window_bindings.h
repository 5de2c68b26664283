// Every event binding of the window, in one place for every front end: which handler
// runs for the created event, the close request and the click of each control, and
// what the handlers run on: the background runner, whose results come back through
// the window's post function, and the look-up context. A front end builds its window
// from the layout table, then makes one WindowBindings for it.
#pragma once

#include "layout/window_controls.h"
#include "stats/background_runner.h"
#include "stats/lookup_context.h"
#include "stats/lookup_session.h"
#include "stats/program_constants.h"

namespace larkbox {

class WindowBindings final {
 public:
  // Binds every event of the window. The window and the session must outlive this; the
  // handlers stay bound to the window, so it must not raise an event once this is gone.
  WindowBindings(WindowControls& window, const ProgramConstants& constants, LookUpSession& session);
  // Cancels every running job and waits for its worker; no result is applied after.
  ~WindowBindings() = default;
  WindowBindings(const WindowBindings&) = delete;
  WindowBindings& operator=(const WindowBindings&) = delete;

  // Whether a look-up is running (the busy cursor shows), and whether no background
  // work at all is running (the default avatar's download included).
  bool busy() const { return runner_.busy(); }
  bool backgroundIdle() const { return runner_.idle(); }
  // The runner's hold (stats/background_runner.h): background work waits while held.
  void holdBackgroundWork() { runner_.hold(); }
  void releaseBackgroundWork() { runner_.release(); }

 private:
  BackgroundRunner runner_;
  LookUpContext lookUps_;
};

}  // namespace larkbox
