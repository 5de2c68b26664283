// The JSON text inside a service response, as JsonDocument::parse hands it to the
// engine.
#pragma once

#include "text/text.h"

namespace larkbox {

// The text without the white space at both ends (space, tab, CR, LF, VT, FF and the
// ideographic space 0xA1 0xA1, stepping over double-byte characters as units), then,
// when what is left begins with "(" and ends with ")", without those two characters
// (once; a JSONP-style wrapper). Empty for a text of white space only.
Text jsonResponseBody(const Text& response);

}  // namespace larkbox
