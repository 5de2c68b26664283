/*
 * Builds the embedded script's Text once, at the first call.
 */
#include "json/helper_script.h"

namespace larkbox {

// The function-local static makes concurrent first calls safe.
const Text& helperScript() {
  static const Text script(kHelperScriptSource);
  return script;
}

}  // namespace larkbox
