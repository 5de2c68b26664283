#include "win/program_window.h"

#include "shell/navigation.h"
#include "shell/window_bindings.h"

namespace larkbox::win {

WindowsProgramWindow::WindowsProgramWindow(const ProgramConstants& constants,
                                           LookUpSession& session)
    : window_(constants.microblogUrl),
      runner_(
          // Results of background work come back as posted calls on the window's thread.
          [window = &window_](std::function<void()> call) { window->post(std::move(call)); },
          // The busy cursor over the window while a look-up runs.
          [window = &window_](bool busy) { window->setBusy(busy); }),
      lookUps_{window_, session, runner_, constants} {
  bindWindowHandlers(lookUps_);
  // A close request asks first, as the power switch does.
  window_.onCloseRequest([window = &window_] { confirmExit(*window); });
}

// The runner goes before the window (members in reverse order): it cancels every job
// and waits for its workers, whose late posts the window drops.
WindowsProgramWindow::~WindowsProgramWindow() = default;

}  // namespace larkbox::win
