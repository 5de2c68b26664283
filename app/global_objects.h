// The program's global objects: built by startUp before the window is loaded and
// destroyed by exitCleanUp after the window is gone.
#pragma once

namespace larkbox {

void createGlobalObjects();
void destroyGlobalObjects();

}  // namespace larkbox
