#include "shell/exit_handlers.h"

#include <algorithm>

namespace larkbox {

void ExitHandlerList::add(ExitHandler handler) {
  if (handler == nullptr ||
      std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end())
    return;
  handlers_.push_back(handler);
}

void ExitHandlerList::runAll() {
  // Index loop: a handler may add another one while we run.
  for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]();
  handlers_.clear();
}

ExitHandlerList& exitHandlers() {
  static ExitHandlerList list;
  return list;
}

}  // namespace larkbox
