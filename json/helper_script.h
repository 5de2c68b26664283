// helperScript: the script every new engine of a JsonDocument loads before anything
// else. It defines get__count (for count()), JSON.stringify and JSON.parse where the
// engine has none of its own, and the enumerable Object.prototype methods toJSONString
// and parseJSON, which count() and memberNames() allow for.
//
// The text is json/helper_script.js, embedded at build time: ASCII only.
#pragma once

#include "text/text.h"

namespace larkbox {

// NUL-terminated, ASCII.
extern const char kHelperScriptSource[];

// The same text as a Text value.
const Text& helperScript();

}  // namespace larkbox
