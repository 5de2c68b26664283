// The program's spine, from start to exit code, the same for every front end: global
// objects, the exit clean-up registered, the window built, its created event raised
// before it is first shown, the message loop until the window is gone, the exit
// handlers. A front end supplies only its window and how it reports a fatal error.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "stats/lookup_session.h"
#include "stats/program_constants.h"

namespace larkbox {

// The window as start-up drives it.
class StartUpWindow {
 public:
  virtual ~StartUpWindow() = default;
  // Raises the created event (once).
  virtual void raiseCreated() = 0;
  virtual void show() = 0;
  // Runs the message loop on the calling thread until the window has been destroyed.
  virtual void runUntilDestroyed() = 0;
};

struct FrontEnd final {
  // Builds the window with every control and binding; throws std::exception when it
  // cannot be built. The session outlives the window.
  std::function<std::unique_ptr<StartUpWindow>(const ProgramConstants&, LookUpSession&)>
      buildWindow;
  // Shows the user a fatal message (a message box titled with the program's name); the
  // text is UTF-8.
  std::function<void(const std::string& message)> reportFatal;
};

// In this order: the process kept out of core dumps (settings/secret_memory.h), HTTPS
// trust from the constants, the global objects, exitCleanUp registered, the window
// built, its created event, shown, the message loop until the window is destroyed, the
// window released, the exit handlers run; then 0. A window that cannot be built is
// reported through the front end and gives -1; the exit handlers do not run then.
int startUp(const ProgramConstants& constants, const FrontEnd& frontEnd);

// The registered exit handler: destroys the global objects.
void exitCleanUp();

}  // namespace larkbox
