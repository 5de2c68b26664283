// The handlers bound to a window's events, kept the one way every window keeps them
// (both front ends, and the tests' stand-in): one click handler per control, the
// created event, the close request. Each event runs a copy of its handler, so a
// handler may rebind its own event while it runs.
#pragma once

#include <functional>
#include <map>

#include "layout/control_id.h"
#include "layout/window_controls.h"

namespace larkbox {

class WindowEvents final {
 public:
  // As WindowControls::onClick: a later binding replaces an earlier one, an empty
  // handler removes it.
  void onClick(ControlId control, std::function<void()> handler);
  void onCreated(std::function<void()> handler) { created_ = std::move(handler); }
  void onCloseRequest(std::function<void()> handler) { closeRequest_ = std::move(handler); }

  // Runs the control's click handler, if one is bound.
  void click(ControlId control) const;
  bool bound(ControlId control) const { return clicks_.contains(control); }
  void raiseCreated() const;
  // Runs the close request's handler; false when none is bound (the window then closes
  // at once).
  bool requestClose() const;

 private:
  std::map<ControlId, std::function<void()>> clicks_;
  std::function<void()> created_;
  std::function<void()> closeRequest_;
};

// The event half of WindowControls, bound through one WindowEvents: each window (both
// front ends and the tests' stand-in) derives from this and raises its events from
// events_.
class EventBoundWindow : public WindowControls {
 public:
  void onClick(ControlId control, std::function<void()> handler) final {
    events_.onClick(control, std::move(handler));
  }
  void onCreated(std::function<void()> handler) final { events_.onCreated(std::move(handler)); }
  void onCloseRequest(std::function<void()> handler) final {
    events_.onCloseRequest(std::move(handler));
  }
  // Raises the created event; start-up calls it once, before the window is first shown.
  void raiseCreated() const { events_.raiseCreated(); }

 protected:
  WindowEvents events_;
};

}  // namespace larkbox
