// The program's global objects: built by startUp before the window is loaded and
// destroyed by exitCleanUp after the window is gone.
#pragma once

#include "stats/lookup_session.h"

namespace larkbox {

// Builds the look-up session (its document with a started engine) and returns it.
// Does nothing but return the existing one when it exists.
LookUpSession& createGlobalObjects();
// Destroys the session (the document's engine with it). Safe to call twice.
void destroyGlobalObjects();

}  // namespace larkbox
