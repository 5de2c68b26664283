// The text operations. Scanning code walks "units": a byte below 0x80 is a unit of
// one byte, a byte of 0x80 or above takes the next byte with it. Alignment is always
// counted from the place a scan starts, never guessed backwards.
#include "text/text.h"

#include "text/ascii.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#if !defined(_WIN32)
#include <string.h>  // memmem (GNU)
#endif

namespace larkbox {

namespace {

constexpr std::size_t npos = std::string_view::npos;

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

// A sought text prepared for repeated searches over one haystack. Matches are only
// accepted where a unit begins, counting units from the anchor given to next().
//
// Finding a candidate uses memmem (or a KMP automaton when ASCII case is folded);
// startsCharacter() then decides whether it sits on a unit boundary, looking back no
// further than the last boundary already known, so those checks cost at most one pass
// over the haystack. Candidates that turn out to start on a trail byte cost a restart
// of memmem; once such restarts have cost more than the haystack itself, the search
// switches to the KMP automaton so that the whole search stays linear.
class AlignedSearcher final {
 public:
  AlignedSearcher(std::string_view haystack, std::string_view needle, CaseMode mode)
      : hay_(haystack), needle_(needle) {
    if (mode == CaseMode::IgnoreAsciiCase) {
      // Folding only matters when the needle holds a letter: a byte that is not a
      // letter folds to itself, and a letter never folds to a non-letter.
      fold_ = std::any_of(needle.begin(), needle.end(), [](char c) {
        const unsigned char b = static_cast<unsigned char>(c);
        return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
      });
    }
  }

  // 0-based start of the first match at or after `anchor`, or npos. `anchor` is a
  // unit boundary by definition.
  std::size_t next(std::size_t anchor) {
    const std::size_t m = needle_.size();
    if (m == 0 || anchor > hay_.size() || hay_.size() - anchor < m) return npos;
    if (fold_) return kmpSearch(anchor);
    return memmemSearch(anchor);
  }

  // 0-based start of the last match in the whole haystack on a unit boundary counted
  // from its first byte, or npos; one pass, overlapping matches included.
  std::size_t last() {
    const std::size_t m = needle_.size();
    if (m == 0 || hay_.size() < m) return npos;
    buildFailureTable();
    std::size_t known = 0;
    std::size_t found = npos;
    std::size_t k = 0;
    for (std::size_t i = 0; i < hay_.size(); ++i) {
      const unsigned char b = hayByte(i);
      while (k > 0 && b != needleByte(k)) k = failure_[k - 1];
      if (b == needleByte(k)) ++k;
      if (k == m) {
        const std::size_t p = i + 1 - m;
        if (startsCharacter(hay_, known, p)) {
          found = p;
          known = p;
        } else {
          known = p + 1;
        }
        k = failure_[k - 1];
      }
    }
    return found;
  }

 private:
#if defined(_WIN32)
  // The Windows C library has no memmem: the KMP automaton, linear as well, finds
  // every candidate there.
  std::size_t memmemSearch(std::size_t anchor) { return kmpSearch(anchor); }
#else
  std::size_t memmemSearch(std::size_t anchor) {
    const std::size_t n = hay_.size();
    const std::size_t m = needle_.size();
    std::size_t known = anchor;  // a unit boundary at or before every later candidate
    std::size_t from = anchor;
    std::size_t wasted = 0;
    while (true) {
      const void* hit = memmem(hay_.data() + from, n - from, needle_.data(), m);
      if (hit == nullptr) return npos;
      const std::size_t p = static_cast<std::size_t>(static_cast<const char*>(hit) - hay_.data());
      if (startsCharacter(hay_, known, p)) return p;
      // The candidate began on a second byte, so the character ends right after it.
      known = p + 1;
      from = known;
      wasted += m + 64;
      if (from >= n || n - from < m) return npos;
      // More spent on false candidates than on the bytes passed: go linear.
      if (wasted > 2 * (from - anchor) + 4096) return kmpSearch(from);
    }
  }
#endif

  unsigned char needleByte(std::size_t i) const {
    const unsigned char b = byteAt(needle_, i);
    return fold_ ? foldAscii(b) : b;
  }
  unsigned char hayByte(std::size_t i) const {
    const unsigned char b = byteAt(hay_, i);
    return fold_ ? foldAscii(b) : b;
  }

  void buildFailureTable() {
    if (!failure_.empty()) return;
    const std::size_t m = needle_.size();
    failure_.assign(m, 0);
    std::size_t k = 0;
    for (std::size_t i = 1; i < m; ++i) {
      while (k > 0 && needleByte(i) != needleByte(k)) k = failure_[k - 1];
      if (needleByte(i) == needleByte(k)) ++k;
      failure_[i] = k;
    }
  }

  // Knuth-Morris-Pratt over the (possibly folded) bytes from `anchor`: every
  // occurrence is seen in order, and the first on a unit boundary is returned.
  std::size_t kmpSearch(std::size_t anchor) {
    buildFailureTable();
    const std::size_t n = hay_.size();
    const std::size_t m = needle_.size();
    std::size_t known = anchor;
    std::size_t k = 0;
    for (std::size_t i = anchor; i < n; ++i) {
      const unsigned char b = hayByte(i);
      while (k > 0 && b != needleByte(k)) k = failure_[k - 1];
      if (b == needleByte(k)) ++k;
      if (k == m) {
        const std::size_t p = i + 1 - m;
        if (startsCharacter(hay_, known, p)) return p;
        known = p + 1;
        k = failure_[k - 1];
      }
    }
    return npos;
  }

  std::string_view hay_;
  std::string_view needle_;
  bool fold_ = false;
  std::vector<std::size_t> failure_;
};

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

int findText(const Text& text, const Text& sought, std::optional<int> start, CaseMode mode) {
  const std::string_view hay = text.view();
  std::size_t regionStart = 0;
  if (start.has_value() && *start > 1) {
    if (*start > text.length()) return -1;
    regionStart = static_cast<std::size_t>(*start - 1);
  }
  if (regionStart >= hay.size()) return -1;
  // An empty sought text is found at 1, not at the start position.
  if (sought.empty()) return 1;
  AlignedSearcher searcher(hay, sought.view(), mode);
  const std::size_t p = searcher.next(regionStart);
  return p == npos ? -1 : static_cast<int>(p + 1);
}

int findTextReverse(const Text& text, const Text& sought, CaseMode mode) {
  if (text.empty()) return -1;
  if (sought.empty()) {
    // Every candidate holds an empty match, so the last candidate is the answer: the
    // first byte of the last character.
    std::size_t last = 0;
    for (std::size_t i = 0; i < text.view().size(); i += unitLength(text.view(), i)) last = i;
    return static_cast<int>(last + 1);
  }
  // Whether a place starts a character is only known counting from the start, so the
  // answer is the last of the forward matches.
  AlignedSearcher searcher(text.view(), sought.view(), mode);
  const std::size_t last = searcher.last();
  return last == npos ? -1 : static_cast<int>(last + 1);
}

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

Text replaceText(const Text& text, const Text& sought, const Text& replacement,
                 std::optional<int> start, std::optional<int> count, CaseMode mode) {
  const std::string_view s = text.view();
  const int startPos = (start.has_value() && *start > 1) ? *start : 1;
  if (s.empty() || sought.empty() || startPos > text.length() ||
      (count.has_value() && *count == 0)) {
    return text;
  }
  // A negative count is no limit, like a left-out one.
  const long long limit = (count.has_value() && *count > 0) ? *count : LLONG_MAX;
  const std::size_t m = sought.view().size();
  const std::string_view rep = replacement.view();

  std::size_t pos = static_cast<std::size_t>(startPos - 1);
  AlignedSearcher searcher(s, sought.view(), mode);
  // A longer replacement makes the result grow: count the matches first so the
  // result is allocated once at its final size instead of doubling its way there.
  std::size_t outSize = s.size();
  if (rep.size() > m) {
    long long matches = 0;
    for (std::size_t p = searcher.next(pos); p != npos && matches < limit;
         p = searcher.next(p + m)) {
      ++matches;
    }
    outSize += static_cast<std::size_t>(matches) * (rep.size() - m);
  }
  std::string out;
  out.reserve(outSize);
  out.append(s.substr(0, pos));
  long long made = 0;
  while (made < limit) {
    const std::size_t p = searcher.next(pos);
    if (p == npos) break;
    out.append(s.data() + pos, p - pos);
    out.append(rep);
    pos = p + m;  // occurrences never overlap; the scan goes on right after the match
    ++made;
  }
  out.append(s.substr(pos));
  return fromString(std::move(out));
}

TextArray splitText(const Text& text, std::optional<Text> delimiter, std::optional<int> maxCount) {
  TextArray items;
  const int limit = maxCount.has_value() ? std::max(*maxCount, 0) : INT_MAX;
  if (text.empty() || limit == 0) return items;
  const Text delim = delimiter.has_value() ? *delimiter : Text(",");
  if (delim.empty()) {
    items.push_back(text);
    return items;
  }
  const std::string_view s = text.view();
  const std::size_t m = delim.view().size();
  AlignedSearcher searcher(s, delim.view(), CaseMode::Sensitive);
  // Count the items first so the array is allocated once.
  std::size_t expected = 1;
  for (std::size_t p = searcher.next(0); p != npos && expected <= static_cast<std::size_t>(limit);
       p = searcher.next(p + m)) {
    ++expected;
  }
  items.reserve(std::min(expected, static_cast<std::size_t>(limit)));
  std::size_t pos = 0;
  while (static_cast<int>(items.size()) < limit) {
    const std::size_t p = searcher.next(pos);
    if (p == npos) break;
    items.emplace_back(s.substr(pos, p - pos));
    pos = p + m;
  }
  // A delimiter at the very end gives no empty last item.
  if (static_cast<int>(items.size()) < limit && pos < s.size()) items.emplace_back(s.substr(pos));
  return items;
}

// --- Bytes --------------------------------------------------------------------------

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
