// Folding the cookies a server set into the caller's cookie text.
//
// A cookie text is a list of "name=value" entries separated by ";", the form of a
// Cookie header value. Names compare byte for byte (case-sensitive); the name of an
// entry is what cookieName gives.
#pragma once

#include "text/text.h"

namespace larkbox {

// Merges newCookies into cookies and returns the merged list, which is also written
// back into cookies; newCookies is written back with every space removed.
//
// Both lists lose every ASCII and ideographic space first. The result holds the new
// entries in their own order (several with one name all stay), then each old entry
// whose name is not yet present (so of several old entries with one name only the
// first stays). Entries ending in "=deleted" are dropped wherever they come from, so
// an old cookie the server deleted disappears. Empty entries from ";;" or a leading
// ";" take part like any other (a trailing ";" gives none). The output joins entries
// with "; "; an empty list stays empty. The cost grows linearly with the two lists.
Text mergeCookies(Text& cookies, Text& newCookies);

// True when some entry of list has exactly this name; false for an empty list.
bool cookieListHas(const TextArray& list, const Text& name);

}  // namespace larkbox
