// Common Controls 6 for the program's boxes only. The system's message boxes and the
// secret dialog are shown in an activation context made from the program's second
// manifest (common_controls.manifest), so their buttons and edit field are the
// visual style's; the window's own name box and buttons are user32's. Loading Common
// Controls 6 with the first control would cost the start about a tenth of its time
// and memory (and more under Wine), for nothing the window shows: the buttons are
// owner-drawn in the visual style anyway, the name box draws its own frame, and
// Ctrl+A, the one key the newer edit box adds, the window gives its name box itself.
#pragma once

#include <windows.h>

namespace larkbox::win {

// While it lives, windows made on this thread take their controls from Common
// Controls 6 (the context is made once per process, the first time). Where the context
// cannot be made, nothing changes: the boxes then show user32's controls.
class CommonControls6 final {
 public:
  CommonControls6();
  ~CommonControls6();
  CommonControls6(const CommonControls6&) = delete;
  CommonControls6& operator=(const CommonControls6&) = delete;

 private:
  ULONG_PTR cookie_ = 0;
  bool active_ = false;
};

}  // namespace larkbox::win
