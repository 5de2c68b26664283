// The cookie merge written step by step as its rules read, with a scan of the growing
// list for every old entry. It is quadratic in the number of entries, so it serves only
// as the reference that mergeCookies is compared with: by the web fuzzer on small
// inputs, and by the cookie benchmark as the growth baseline.
#pragma once

#include <string>

#include "text/delimited.h"
#include "text/text.h"
#include "web/cookies.h"

namespace larkbox::reference {

inline Text mergeCookiesByRescan(Text& cookies, Text& newCookies) {
  cookies = removeSpaces(cookies);
  newCookies = removeSpaces(newCookies);
  const TextArray old = splitText(cookies, Text(";"));
  TextArray result = splitText(newCookies, Text(";"));
  for (int i = 1; i <= arraySize(old); ++i) {
    const Text entry = arrayItem(old, i);
    if (!cookieListHas(result, cookieName(entry))) arrayAppend(result, entry);
  }
  Text joined;
  for (int i = 1; i <= arraySize(result); ++i) {
    const Text entry = arrayItem(result, i);
    if (compareText(textRight(entry, 8), "=deleted") != 0) {
      joined = concatText({joined, entry, "; "});
    }
  }
  cookies = textLeft(joined, textLength(joined) - 2);
  return cookies;
}

}  // namespace larkbox::reference
