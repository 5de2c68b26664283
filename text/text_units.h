// How the text operations walk GBK bytes: a "unit" is a byte below 0x80, or a byte of
// 0x80 or above with the byte after it. Alignment is always counted from the place a
// scan starts, never guessed backwards. For the files of text/ only.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/ascii.h"

namespace larkbox::units {

inline bool isLead(unsigned char byte) { return byte >= 0x80; }

inline unsigned char foldAscii(unsigned char byte) {
  return static_cast<unsigned char>(asciiLower(static_cast<char>(byte)));
}

inline unsigned char byteAt(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// Length of the unit starting at i: 2 for a lead byte with a byte after it, else 1.
// A lead byte that ends the text is a unit of its own, so no scan reads past the end.
inline std::size_t unitLength(std::string_view s, std::size_t i) {
  return (isLead(byteAt(s, i)) && i + 1 < s.size()) ? 2 : 1;
}

// Whether `p` starts a character, given a character boundary `known` <= p. A byte
// below 0x80 always ends a character (it is one, or it is a second byte), so only the
// run of bytes of 0x80 or above just before p needs looking at: inside it every
// character is two bytes long. The scan back stops at `known`.
inline bool startsCharacter(std::string_view s, std::size_t known, std::size_t p) {
  std::size_t q = p;
  while (q > known && static_cast<unsigned char>(s[q - 1]) >= 0x80) --q;
  return (p - q) % 2 == 0;
}

inline bool isSpaceAt(std::string_view s, std::size_t i) {
  const unsigned char b = byteAt(s, i);
  if (b == ' ') return true;
  return b == 0xA1 && i + 1 < s.size() && byteAt(s, i + 1) == 0xA1;
}

}  // namespace larkbox::units
