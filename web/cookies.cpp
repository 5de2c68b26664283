#include "web/cookies.h"

#include <string>
#include <unordered_set>

#include "text/delimited.h"

namespace larkbox {

Text mergeCookies(Text& cookies, Text& newCookies) {
  cookies = removeSpaces(cookies);
  newCookies = removeSpaces(newCookies);

  const TextArray old = splitText(cookies, Text(";"));
  TextArray result = splitText(newCookies, Text(";"));

  // The names already in the result, so that each old entry costs one look-up
  // instead of a scan of the whole list. Every new entry's name goes in (several new
  // entries with one name all stay); an old entry's name goes in when it is kept, so
  // of several old entries with one name only the first stays.
  std::unordered_set<std::string> present;
  present.reserve(result.size() + old.size());
  for (const Text& entry : result) present.insert(cookieName(entry).str());
  for (const Text& entry : old) {
    if (present.insert(cookieName(entry).str()).second) result.push_back(entry);
  }

  std::string joined;
  joined.reserve(static_cast<std::size_t>(cookies.length() + newCookies.length()) +
                 2 * result.size());
  for (const Text& entry : result) {
    if (entry.view().ends_with("=deleted")) continue;
    joined += entry.str();
    joined += "; ";
  }
  if (!joined.empty()) joined.resize(joined.size() - 2);  // the final "; "
  cookies = Text(std::move(joined));
  return cookies;
}

bool cookieListHas(const TextArray& list, const Text& name) {
  for (int i = 1; i <= arraySize(list); ++i) {
    if (compareText(cookieName(arrayItem(list, i)), name) == 0) return true;
  }
  return false;
}

}  // namespace larkbox
