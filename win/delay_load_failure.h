// What happens when a delay-loaded system DLL cannot be loaded (web/CMakeLists.txt: the
// network's DLLs load at the first transfer, not at start).
#pragma once

namespace larkbox::win {

// From now on, a DLL of the program's delay-loaded ones that Windows cannot load, or a
// function missing from one, is reported in a box as the loader would have reported a
// missing import at start (the system's own text for the error, with the DLL's and the
// function's name, titled with the window's title), and the process ends there with
// that error as its exit code. Without this, the failure would be an exception that
// nothing catches, raised on whichever thread made the call.
void reportFailedDelayLoads();

}  // namespace larkbox::win
