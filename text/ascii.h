// ASCII letter case, folded the one way the program folds it: "A" to "Z" become "a" to
// "z", and every other byte (digits, punctuation, the bytes of GBK and UTF-8
// characters) stays as it is, whatever the process's locale.
#pragma once

#include <string>
#include <string_view>

namespace larkbox {

// asciiLower('Q') == 'q'; asciiLower('q') == 'q'; asciiLower('\xB0') == '\xB0'.
constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// asciiLowered("Api.PUBG.com:443") == "api.pubg.com:443".
std::string asciiLowered(std::string_view text);

// equalsIgnoringAsciiCase("X-RateLimit-Reset", "x-ratelimit-reset") == true;
// equalsIgnoringAsciiCase("abc", "abcd") == false.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// startsWithIgnoringAsciiCase("HTTPS://host/", "https://") == true;
// startsWithIgnoringAsciiCase("http", "https") == false.
bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

}  // namespace larkbox
