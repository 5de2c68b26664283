// The text operations but the searching ones (text_search.cpp), walking units as
// text_units.h says.
#include "text/text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "text/text_units.h"

namespace larkbox {

namespace {

using namespace units;

Text fromString(std::string&& bytes) { return Text(std::move(bytes)); }

}  // namespace

// --- Text -----------------------------------------------------------------------

Text::Text(const char* bytes) : bytes_(bytes == nullptr ? "" : bytes) {}

Text::Text(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find('\0'))) {}

Text::Text(const std::string& bytes) : Text(std::string_view(bytes)) {}

Text::Text(std::string&& bytes) : bytes_(std::move(bytes)) {
  const std::size_t zero = bytes_.find('\0');
  if (zero != std::string::npos) bytes_.resize(zero);
}

// --- Cutting ----------------------------------------------------------------------

int textLength(const Text& text) { return text.length(); }

Text textLeft(const Text& text, int n) {
  if (n <= 0) return {};
  return Text(text.view().substr(0, static_cast<std::size_t>(n)));
}

Text textRight(const Text& text, int n) {
  if (n <= 0) return {};
  const std::size_t size = text.view().size();
  const std::size_t take = std::min(size, static_cast<std::size_t>(n));
  return Text(text.view().substr(size - take));
}

Text textMid(const Text& text, int start, int n) {
  // A start below 1 is not moved up to 1: the result is empty (kept on purpose).
  if (start < 1 || start > text.length() || n <= 0) return {};
  return Text(text.view().substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n)));
}

// --- Searching ----------------------------------------------------------------------

// --- Scanning transforms ------------------------------------------------------------

Text toLower(const Text& text) {
  std::string out(text.str());
  for (std::size_t i = 0; i < out.size();) {
    const unsigned char b = static_cast<unsigned char>(out[i]);
    if (isLead(b)) {
      i += 2;  // the trail byte is part of a character, never a letter
    } else {
      out[i] = static_cast<char>(foldAscii(b));
      ++i;
    }
  }
  return fromString(std::move(out));
}

int toInteger(const Text& text) {
  // Full-width forms (0xA3 0xA1 .. 0xA3 0xFE) become ASCII, the ideographic space an
  // ASCII space; other characters stay as they are and end the number.
  const std::string_view s = text.view();
  std::string folded;
  folded.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = byteAt(s, i);
    if (isLead(b) && i + 1 < s.size()) {
      const unsigned char t = byteAt(s, i + 1);
      if (b == 0xA3 && t >= 0xA1 && t <= 0xFE) {
        folded.push_back(static_cast<char>(t - 0x80));
      } else if (b == 0xA1 && t == 0xA1) {
        folded.push_back(' ');
      } else {
        folded.append(s.substr(i, 2));
      }
      i += 2;
    } else {
      folded.push_back(static_cast<char>(b));
      ++i;
    }
  }
  std::size_t i = 0;
  auto isWhite = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  while (i < folded.size() && isWhite(folded[i])) ++i;
  bool negative = false;
  if (i < folded.size() && (folded[i] == '+' || folded[i] == '-')) {
    negative = folded[i] == '-';
    ++i;
  }
  // Out-of-range numbers saturate at the int limits instead of wrapping.
  long long value = 0;
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  while (i < folded.size() && folded[i] >= '0' && folded[i] <= '9') {
    value = value * 10 + (folded[i] - '0');
    if (value > limit) value = limit;
    ++i;
  }
  return static_cast<int>(negative ? -value : value);
}

Text trimSpaces(const Text& text) {
  const std::string_view s = text.view();
  std::size_t i = 0;
  while (i < s.size() && isSpaceAt(s, i)) i += (byteAt(s, i) == ' ') ? 1 : 2;
  const std::size_t begin = i;
  std::size_t end = begin;  // just past the last unit that is not a space
  while (i < s.size()) {
    if (isSpaceAt(s, i)) {
      i += (byteAt(s, i) == ' ') ? 1 : 2;
    } else {
      i += unitLength(s, i);
      end = i;
    }
  }
  return Text(s.substr(begin, end - begin));
}

Text removeSpaces(const Text& text) {
  const std::string_view s = text.view();
  std::string out;
  out.reserve(s.size());
  std::size_t runStart = 0;  // first byte of the run of kept units being collected
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = byteAt(s, i);
    if (b == ' ' || (b == 0xA1 && i + 1 < s.size() && byteAt(s, i + 1) == 0xA1)) {
      out.append(s.data() + runStart, i - runStart);
      i += (b == ' ') ? 1 : 2;
      runStart = i;
    } else {
      i += isLead(b) ? 2 : 1;
    }
  }
  if (runStart < s.size()) out.append(s.data() + runStart, s.size() - runStart);
  return fromString(std::move(out));
}

Bytes textToBytes(const Text& text) { return Bytes(text.str()); }

Text bytesToText(const Bytes& bytes) { return Text(bytes.view()); }

Text blankText(int n) {
  if (n < 1) return {};
  return fromString(std::string(static_cast<std::size_t>(n), ' '));
}

Bytes blankBytes(int n) {
  if (n <= 0) return {};
  return Bytes(std::string(static_cast<std::size_t>(n), '\0'));
}

Bytes bytesLeft(const Bytes& bytes, int n) {
  if (n < 0) return {};
  return Bytes(std::string(bytes.view().substr(0, static_cast<std::size_t>(n))));
}

Text concatText(std::initializer_list<Text> parts) {
  std::size_t total = 0;
  for (const Text& part : parts) total += part.view().size();
  std::string out;
  out.reserve(total);
  for (const Text& part : parts) out.append(part.view());
  return fromString(std::move(out));
}

Bytes concatBytes(std::initializer_list<Bytes> parts) {
  std::size_t total = 0;
  for (const Bytes& part : parts) total += part.view().size();
  std::string out;
  out.reserve(total);
  for (const Bytes& part : parts) out.append(part.view());
  return Bytes(std::move(out));
}

int compareText(const Text& a, const Text& b) {
  // std::string_view compares through char_traits<char>, which orders bytes unsigned.
  const int c = a.view().compare(b.view());
  return (c > 0) - (c < 0);
}

int compareBytes(const Bytes& a, const Bytes& b) {
  const int c = a.view().compare(b.view());
  return (c > 0) - (c < 0);
}

Text intToText(int value) { return fromString(std::to_string(value)); }

Text realToText(double value) {
  // Not-a-number and infinities are spelled the same on every platform.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[64];
  const int written = std::snprintf(buffer, sizeof buffer, "%.13g", value);
  if (written <= 0) return {};
  std::string out(buffer, static_cast<std::size_t>(std::min<int>(written, sizeof buffer - 1)));
  // The C library writes at least two exponent digits; the program always shows three.
  const std::size_t e = out.find('e');
  if (e != std::string::npos && e + 1 < out.size()) {
    const std::size_t digits = e + 2;  // after "e" and the sign
    const std::size_t count = out.size() - digits;
    if (count < 3) out.insert(digits, 3 - count, '0');
  }
  return fromString(std::move(out));
}

// --- Arrays -------------------------------------------------------------------------

int arraySize(const TextArray& array) { return static_cast<int>(array.size()); }

Text arrayItem(const TextArray& array, int index) {
  if (index < 1 || index > arraySize(array)) return {};
  return array[static_cast<std::size_t>(index - 1)];
}

void arrayAppend(TextArray& array, const Text& text) { array.push_back(text); }

}  // namespace larkbox
