// Bringing a window of ours forward when the player asks for it from outside the window
// (a second start of larkbox): out of the minimised state, on top of the others, and
// the active window with the keyboard.
#pragma once

class QWidget;

namespace larkbox {

// Restores the window when minimised, raises it and activates it. On X11 the
// activation is asked for with the current time, as a pager asks for it: Qt's own
// request carries the time of the last X event the program saw, which, after a while
// without input, is older than the focus another program took since, and the window
// manager (or, without one, the X server) would refuse it. With a window manager that
// activates windows (_NET_ACTIVE_WINDOW in _NET_SUPPORTED) the request goes to it;
// without one the keyboard focus is set directly.
void bringForward(QWidget& window);

}  // namespace larkbox
