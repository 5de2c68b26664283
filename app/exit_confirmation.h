// Asking before the program quits.
#pragma once

namespace larkbox {

class MainWindow;

// Shows the exit box ("是否退出本工具！", OK and Cancel, Cancel the default) and
// waits. OK asks for the window's destruction, which takes effect once control is
// back in the message loop, and returns true. Cancel, Esc and the box's own close
// button change nothing and return false.
bool confirmExit(MainWindow& window);

}  // namespace larkbox
