// The exit-handler list: routines run once, in registration order, when the program
// ends normally. Unlike std::atexit, registering a routine that is already in the
// list leaves the list unchanged, so a routine can never run twice.
#pragma once

#include <vector>

namespace larkbox {

using ExitHandler = void (*)();

class ExitHandlerList final {
 public:
  // Adds handler at the end; a null handler or one already listed is ignored.
  void add(ExitHandler handler);

  // Runs every handler in registration order and empties the list, so a second run
  // does nothing. A handler added while the list runs is run in the same pass.
  void runAll();

 private:
  std::vector<ExitHandler> handlers_;
};

// The program's one list, which startUp runs after the message loop has ended.
ExitHandlerList& exitHandlers();

}  // namespace larkbox
