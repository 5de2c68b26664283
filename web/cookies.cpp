#include "web/cookies.h"

#include "text/delimited.h"

namespace larkbox {

Text mergeCookies(Text& cookies, Text& newCookies) {
  cookies = removeSpaces(cookies);
  newCookies = removeSpaces(newCookies);

  const TextArray old = splitText(cookies, Text(";"));
  TextArray result = splitText(newCookies, Text(";"));
  // The test looks at the list as it grows, which keeps only the first of several old
  // entries with one name.
  for (int i = 1; i <= arraySize(old); ++i) {
    const Text entry = arrayItem(old, i);
    if (!cookieListHas(result, cookieName(entry))) arrayAppend(result, entry);
  }

  std::string joined;
  for (int i = 1; i <= arraySize(result); ++i) {
    const Text entry = arrayItem(result, i);
    if (compareText(textRight(entry, 8), "=deleted") == 0) continue;
    joined += entry.str();
    joined += "; ";
  }
  cookies = textLeft(Text(joined), static_cast<int>(joined.size()) - 2);
  return cookies;
}

bool cookieListHas(const TextArray& list, const Text& name) {
  for (int i = 1; i <= arraySize(list); ++i) {
    if (compareText(cookieName(arrayItem(list, i)), name) == 0) return true;
  }
  return false;
}

}  // namespace larkbox
