/*
 * Keeps click handlers by control and the created and close handlers singly, and runs whichever is
 * bound when its event is raised; an unbound event does nothing.
 */
#include "layout/window_events.h"

#include <utility>

namespace larkbox {
namespace {

// A copy: the handler may replace itself while it runs.
void runCopy(const std::function<void()>& handler) {
  const std::function<void()> copy = handler;
  if (copy) copy();
}

}  // namespace

void WindowEvents::onClick(ControlId control, std::function<void()> handler) {
  if (handler) {
    // Empty handlers are erased, not stored, so bound() can go by the key alone.
    clicks_[control] = std::move(handler);
  } else {
    clicks_.erase(control);
  }
}

void WindowEvents::click(ControlId control) const {
  const auto found = clicks_.find(control);
  if (found != clicks_.end()) runCopy(found->second);
}

void WindowEvents::raiseCreated() const { runCopy(created_); }

bool WindowEvents::requestClose() const {
  if (!closeRequest_) return false;
  runCopy(closeRequest_);
  return true;
}

}  // namespace larkbox
