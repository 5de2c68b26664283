/*
 * Lowers and compares whole strings byte by byte through asciiLower, with the prefix test built on
 * the equality test.
 */
#include "text/ascii.h"

#include <algorithm>

namespace larkbox {

std::string asciiLowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = asciiLower(c);
  return lowered;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Passing both end iterators makes differing lengths compare unequal instead of reading past the
  // shorter view.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// An empty prefix matches any text, even an empty one.
bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace larkbox
