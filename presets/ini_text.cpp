/*
 * Splits a settings file's bytes into lines and joins them again, with UTF-8 or plain bytes as the
 * working form in between. Reading picks the encoding from the leading mark, decodes UTF-16 first,
 * then cuts at each LF and notes which end the line had; writing puts back the mark, the texts and
 * those ends. Parsing looks at one line alone, so a caller going through a file has to remember
 * the current section itself. Name comparison and name hashing form a pair for hash maps and have
 * to agree on what counts as equal.
 */
#include "presets/ini_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/ascii.h"

namespace larkbox {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// A CR is not a blank: in a last line "a=1\r" without LF it stays in the value.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Expects a code point up to 0x10FFFF that is no surrogate; utf16LeToUtf8 checks that first.
// U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void appendUtf16Le(std::string& out, std::uint32_t code) {
  const auto unit = [&out](std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
  };
  if (code < 0x10000) {
    unit(code);
  } else {
    // What remains fits in 20 bits, ten for each half of the pair: U+1F600 leaves 0xF600, which
    // gives D83D and DE00.
    code -= 0x10000;
    unit(0xD800 | (code >> 10));
    unit(0xDC00 | (code & 0x3FF));
  }
}

// UTF-16 LE (after its mark) as UTF-8; nothing for an odd length, a lone surrogate or
// a zero character.
std::optional<std::string> utf16LeToUtf8(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size());
  const auto unitAt = [&bytes](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
  };
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    std::uint32_t code = unitAt(i);
    // A low surrogate seen here has no high one before it, because a valid pair is consumed whole
    // below.
    if (code == 0 || (code >= 0xDC00 && code <= 0xDFFF)) return std::nullopt;
    if (code >= 0xD800 && code <= 0xDBFF) {
      // The length is even, so a unit that starts inside the text has both its bytes.
      if (i + 2 >= bytes.size()) return std::nullopt;
      const std::uint32_t low = unitAt(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      // Skips the low half, in addition to the loop's own step.
      i += 2;
    }
    appendUtf8(out, code);
  }
  return out;
}

// The length of the UTF-8 sequence at `at` and its code point; 0 when it is not one.
std::size_t decodeUtf8(std::string_view text, std::size_t at, std::uint32_t& code) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  std::uint32_t smallest = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, smallest = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // `smallest` refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
  // reach.
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void utf8ToUtf16Le(std::string_view text, std::string& out) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::uint32_t code = 0;
    const std::size_t length = decodeUtf8(text, at, code);
    appendUtf16Le(out, length == 0 ? 0xFFFD : code);
    // A bad byte is skipped alone, so decoding resumes at the next one and the loop still
    // advances: FF 41 becomes U+FFFD and "A".
    at += length == 0 ? 1 : length;
  }
}

void addLines(IniText& text, std::string_view bytes) {
  text.reserve(bytes.size(), bytes.size() / 24 + 1);  // settings lines run to a few dozen bytes
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      text.addLine(bytes, LineEnd::None);
      break;
    }
    // Just the one CR directly before the LF belongs to the end: "a\r\r\n" gives the text "a\r"
    // with CR LF. Taking it as text instead would leave a stray CR in values.
    const bool crlf = end > 0 && bytes[end - 1] == '\r';
    text.addLine(bytes.substr(0, crlf ? end - 1 : end), crlf ? LineEnd::Crlf : LineEnd::Lf);
    bytes.remove_prefix(end + 1);
  }
}

}  // namespace

std::string_view lineEndText(LineEnd end) {
  switch (end) {
    case LineEnd::None:
      break;
    case LineEnd::Lf:
      return "\n";
    case LineEnd::Crlf:
      return "\r\n";
  }
  return {};
}

void IniText::addLine(std::string_view text, LineEnd end) {
  // The span is recorded before the text is appended, while the buffer's size is still the new
  // line's start.
  lines_.push_back({content_.size(), text.size(), end});
  content_ += text;
}

void IniText::reserve(std::size_t bytes, std::size_t lines) {
  content_.reserve(bytes);
  lines_.reserve(lines);
}

LineEnd IniText::newLineEnd() const {
  for (const Span& line : lines_) {
    if (line.end != LineEnd::None) return line.end;
  }
  return LineEnd::Crlf;
}

bool operator==(const IniText& a, const IniText& b) {
  if (a.encoding_ != b.encoding_ || a.lineCount() != b.lineCount()) return false;
  for (std::size_t i = 0; i < a.lineCount(); ++i) {
    if (a.line(i) != b.line(i) || a.lineEnd(i) != b.lineEnd(i)) return false;
  }
  return true;
}

std::optional<IniText> readIniText(std::string_view bytes) {
  std::string decoded;
  IniEncoding encoding = IniEncoding::Plain;
  if (bytes.starts_with(kUtf16LeMark)) {
    std::optional<std::string> utf8 = utf16LeToUtf8(bytes.substr(kUtf16LeMark.size()));
    if (!utf8) return std::nullopt;
    encoding = IniEncoding::Utf16LeWithMark;
    decoded = std::move(*utf8);
    // From here `bytes` views `decoded`, which has to live until addLines has copied the lines
    // into the text's own buffer.
    bytes = decoded;
  } else if (bytes.starts_with(kUtf16BeMark)) {
    return std::nullopt;
  } else {
    // Tested for 8-bit text alone: in UTF-16 every ASCII character has a zero byte, so there zero
    // characters are looked for after pairing the bytes.
    if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
    if (bytes.starts_with(kUtf8Mark)) {
      encoding = IniEncoding::Utf8WithMark;
      bytes.remove_prefix(kUtf8Mark.size());
    }
  }
  IniText text(encoding);
  addLines(text, bytes);
  return text;
}

std::string writeIniText(const IniText& text) {
  // An upper bound: 3 for the longest mark and 2 per line for its end. Doubling covers UTF-16,
  // where one UTF-8 byte yields at most two bytes.
  std::size_t size = 3;
  for (std::size_t i = 0; i < text.lineCount(); ++i) size += text.line(i).size() + 2;
  const bool wide = text.encoding() == IniEncoding::Utf16LeWithMark;
  std::string out;
  out.reserve(wide ? 2 * size : size);
  if (text.encoding() == IniEncoding::Utf8WithMark) out += kUtf8Mark;
  if (wide) out += kUtf16LeMark;
  for (std::size_t i = 0; i < text.lineCount(); ++i) {
    if (wide) {
      utf8ToUtf16Le(text.line(i), out);
      utf8ToUtf16Le(lineEndText(text.lineEnd(i)), out);
    } else {
      out += text.line(i);
      out += lineEndText(text.lineEnd(i));
    }
  }
  return out;
}

IniLineParts parseIniLine(std::string_view line) {
  // The order of the tests decides mixed lines: ";[A]" is a comment, "[a=b]" a section, and
  // "[a]=1" a setting with the key "[a]". The returned names and values are views into the
  // caller's line and last no longer than its text.
  const std::string_view text = trimmed(line);
  if (text.empty()) return {IniLineKind::Blank, {}, {}};
  if (text.front() == ';') return {IniLineKind::Comment, {}, {}};
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
    return {IniLineKind::Section, text.substr(1, text.size() - 2), {}};
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {IniLineKind::Other, {}, {}};
  const std::string_view key = trimmed(text.substr(0, equals));
  if (key.empty()) return {IniLineKind::Other, {}, {}};
  // Later "=" signs, quotes and any ";" stay in the value: "Paths = a=b" gives "Paths" and "a=b".
  return {IniLineKind::Setting, key, trimmed(text.substr(equals + 1))};
}

// If this comparison is made to accept more names as equal, IniNameHash has to give those names
// equal hashes too, or map lookups will miss them.
bool sameIniName(std::string_view a, std::string_view b) { return equalsIgnoringAsciiCase(a, b); }

std::size_t IniNameHash::operator()(std::string_view name) const {
  // Eight bytes at a time, each with its 0x20 bit set: that folds ASCII case (and makes
  // a few other bytes alike, which only the comparison then tells apart).
  constexpr std::uint64_t kFold = 0x2020202020202020ull;
  std::uint64_t hash = name.size() * 0x9E3779B97F4A7C15ull;
  std::size_t at = 0;
  const auto mix = [&hash](std::uint64_t word) {
    hash = (hash ^ (word | kFold)) * 0xFF51AFD7ED558CCDull;
    // Multiplying carries bits upwards only; the shift brings the high half back down to the low
    // bits.
    hash ^= hash >> 32;
  };
  for (; at + 8 <= name.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, name.data() + at, 8);
    mix(word);
  }
  if (at < name.size()) {
    // Starts at zero so that the bytes past the name's end are the same for equal names. An
    // 11-byte name mixes one full word, then its last 3 bytes.
    std::uint64_t word = 0;
    std::memcpy(&word, name.data() + at, name.size() - at);
    mix(word);
  }
  return static_cast<std::size_t>(hash);
}

}  // namespace larkbox
