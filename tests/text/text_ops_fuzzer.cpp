// Fuzzes the scanning and cutting operations with arbitrary bytes, positions and
// lengths. Besides running clean under the sanitizers, the scanning operations are
// checked against plain step-by-step versions that walk one character at a time, so
// the fast search paths must give exactly the same answers.
//
// The step-by-step find and reverse find allocate nothing and run on every input (the
// long ones reach the searcher's fallback scan). Replace and split build their result
// piece by piece, which on a long text costs more than everything else together, so
// they are compared only on texts up to kPieceReferenceLimit bytes; every input is
// still checked for properties that hold whatever the length: a match really is one,
// find and reverse find agree on whether there is a match, nothing is replaced where
// nothing is found, and the pieces of a split joined by the delimiter give the text back.
//
// Input layout: [flags][a lo][a hi][b lo][b hi][sought length][repeat] then the sought
// bytes, then the text, then after the first 0x00 byte the replacement.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "text/delimited.h"
#include "text/gbk.h"
#include "text/text.h"

namespace {

using namespace larkbox;

unsigned char fold(unsigned char b) { return (b >= 'A' && b <= 'Z') ? b + 32 : b; }

bool equalAt(std::string_view s, std::size_t i, std::string_view t, bool ignoreCase) {
  if (i + t.size() > s.size()) return false;
  for (std::size_t k = 0; k < t.size(); ++k) {
    unsigned char x = static_cast<unsigned char>(s[i + k]);
    unsigned char y = static_cast<unsigned char>(t[k]);
    if (ignoreCase) {
      x = fold(x);
      y = fold(y);
    }
    if (x != y) return false;
  }
  return true;
}

std::size_t step(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]) >= 0x80 ? 2 : 1;
}

int plainFind(std::string_view s, std::string_view t, std::optional<int> start, bool ic) {
  std::size_t r = 0;
  if (start && *start > 1) {
    if (*start > static_cast<int>(s.size())) return -1;
    r = static_cast<std::size_t>(*start - 1);
  }
  if (r >= s.size()) return -1;
  if (t.empty()) return 1;
  for (std::size_t i = r; i < s.size(); i += step(s, i)) {
    if (equalAt(s, i, t, ic)) return static_cast<int>(i + 1);
  }
  return -1;
}

int plainFindReverse(std::string_view s, std::string_view t, bool ic) {
  int last = -1;
  for (std::size_t i = 0; i < s.size(); i += step(s, i)) {
    if (equalAt(s, i, t, ic)) last = static_cast<int>(i + 1);
  }
  return last;
}

std::string plainReplace(std::string_view s, std::string_view t, std::string_view rep,
                         std::optional<int> start, std::optional<int> count, bool ic) {
  const int st = (start && *start > 1) ? *start : 1;
  if (s.empty() || t.empty() || st > static_cast<int>(s.size()) || (count && *count == 0)) {
    return std::string(s);
  }
  const long long limit = (count && *count > 0) ? *count : -1;
  std::string out(s.substr(0, static_cast<std::size_t>(st - 1)));
  std::size_t i = static_cast<std::size_t>(st - 1);
  long long made = 0;
  while (i < s.size() && made != limit && s.size() - i >= t.size()) {
    if (equalAt(s, i, t, ic)) {
      out += rep;
      i += t.size();
      ++made;
    } else {
      const std::size_t u = std::min(step(s, i), s.size() - i);
      out += s.substr(i, u);
      i += u;
    }
  }
  out += s.substr(std::min(i, s.size()));
  return out;
}

TextArray plainSplit(std::string_view s, std::optional<std::string_view> delim,
                     std::optional<int> maxCount) {
  TextArray items;
  const int limit = maxCount ? std::max(*maxCount, 0) : 1 << 30;
  if (s.empty() || limit == 0) return items;
  const std::string_view d = delim ? *delim : ",";
  if (d.empty()) return {Text(s)};
  std::size_t itemStart = 0;
  std::size_t i = 0;
  while (i < s.size() && static_cast<int>(items.size()) < limit) {
    if (equalAt(s, i, d, false)) {
      items.emplace_back(s.substr(itemStart, i - itemStart));
      i += d.size();
      itemStart = i;
    } else {
      i += step(s, i);
    }
  }
  if (static_cast<int>(items.size()) < limit && itemStart < s.size()) {
    items.emplace_back(s.substr(itemStart));
  }
  return items;
}

void check(bool ok) {
  if (!ok) std::abort();
}

constexpr std::size_t kPieceReferenceLimit = 1024;

// The items joined by the delimiter are the text, the text less one delimiter at its
// end, or (when maxCount cut it short) the start of the text.
void checkSplitJoinsBack(std::string_view s, const TextArray& items,
                         std::optional<std::string_view> delim, std::optional<int> maxCount) {
  const std::string_view d = delim ? *delim : ",";
  const int limit = maxCount ? std::max(*maxCount, 0) : 1 << 30;
  check(static_cast<int>(items.size()) <= limit);
  if (s.empty() || limit == 0) {
    check(items.empty());
    return;
  }
  if (d.empty()) {
    check(items.size() == 1 && items[0].view() == s);
    return;
  }
  std::string joined;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) joined += d;
    joined += items[i].view();
  }
  check(s.starts_with(joined));
  if (static_cast<int>(items.size()) < limit) {
    check(joined == s || (joined.size() + d.size() == s.size() && s.ends_with(d)));
  }
}

int readInt(const uint8_t* p, uint8_t flags, int which) {
  const int16_t raw = static_cast<int16_t>(p[0] | (p[1] << 8));
  // Now and then an extreme value, to reach the overflow edges.
  if ((flags >> (6 + which)) & 1) {
    switch (raw & 3) {
      case 0:
        return INT32_MAX;
      case 1:
        return INT32_MIN;
      case 2:
        return -1;
      default:
        return raw;
    }
  }
  return raw % 64;  // mostly small, so positions land inside the texts
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  const uint8_t flags = data[0];
  const int a = readInt(data + 1, flags, 0);
  const int b = readInt(data + 3, flags, 1);
  const std::size_t soughtLength = std::min<std::size_t>(data[5] % 16, size - 7);
  const int repeat = 1 + data[6] % 64;
  std::string_view rest(reinterpret_cast<const char*>(data) + 7, size - 7);
  const Text sought(rest.substr(0, soughtLength));
  rest.remove_prefix(soughtLength);
  const std::size_t zero = rest.find('\0');
  const std::string_view body = rest.substr(0, zero);
  const Text replacement(zero == std::string_view::npos ? std::string_view()
                                                        : rest.substr(zero + 1));
  std::string repeated;
  for (int i = 0; i < repeat && repeated.size() < 8192; ++i) repeated += body;
  const Text text(repeated);
  const std::string_view s = text.view();
  const std::string_view t = sought.view();

  const bool ic = flags & 1;
  const CaseMode mode = ic ? CaseMode::IgnoreAsciiCase : CaseMode::Sensitive;
  const std::optional<int> start = (flags & 2) ? std::optional<int>(a) : std::nullopt;
  const std::optional<int> count = (flags & 4) ? std::optional<int>(b) : std::nullopt;

  const int found = findText(text, sought, start, mode);
  check(found == plainFind(s, t, start, ic));
  const int foundLast = findTextReverse(text, sought, mode);
  check(foundLast == plainFindReverse(s, t, ic));
  // Without a start both searches see the same candidates.
  const int foundFirst = start ? findText(text, sought, std::nullopt, mode) : found;
  check((foundFirst == -1) == (foundLast == -1) && foundFirst <= foundLast);

  const bool pieceReference = s.size() <= kPieceReferenceLimit;
  const Text replaced = replaceText(text, sought, replacement, start, count, mode);
  if (pieceReference) {
    check(replaced.str() == plainReplace(s, t, replacement.view(), start, count, ic));
  } else if (found == -1 || t.empty() || (count && *count == 0)) {
    check(replaced == text);
  }
  const std::optional<Text> delim = (flags & 8) ? std::optional<Text>(sought) : std::nullopt;
  const std::optional<std::string_view> delimView =
      (flags & 8) ? std::optional<std::string_view>(t) : std::nullopt;
  const std::optional<int> maxCount = (flags & 16) ? std::optional<int>(b) : std::nullopt;
  const TextArray pieces = splitText(text, delim, maxCount);
  if (pieceReference) {
    check(pieces == plainSplit(s, delimView, maxCount));
  } else {
    checkSplitJoinsBack(s, pieces, delimView, maxCount);
  }

  // Cutting: results are always pieces of the text, never longer than asked.
  const Text left = textLeft(text, a);
  check(left.length() <= std::max(a, 0) && s.substr(0, left.view().size()) == left.view());
  const Text right = textRight(text, a);
  check(right.length() <= std::max(a, 0) && s.ends_with(right.view()));
  const Text mid = textMid(text, a, b);
  check(mid.empty() ||
        (a >= 1 && s.substr(static_cast<std::size_t>(a - 1)).starts_with(mid.view())));
  const Bytes bytes = bytesLeft(Bytes(std::string(rest)), a);
  check(bytes.size() <= std::max(a, 0));

  // Space and case scans: never longer, and idempotent.
  const Text trimmed = trimSpaces(text);
  check(trimmed.length() <= text.length() && trimSpaces(trimmed) == trimmed);
  const Text removed = removeSpaces(text);
  check(removed.length() <= text.length() && removeSpaces(removed) == removed);
  const Text lower = toLower(text);
  check(lower.length() == text.length() && toLower(lower) == lower);
  (void)toInteger(text);
  (void)textBetween(text, sought, replacement, start,
                    (flags & 32) ? CaseMode::Sensitive : CaseMode::IgnoreAsciiCase);
  (void)headerValue(text);
  (void)cookieName(text);
  if (size >= 15) {
    double value;
    std::memcpy(&value, data + 7, sizeof value);
    (void)realToText(value);
  }
  if (repeat == 1) {
    (void)utf8ToGbk(gbkToUtf8(text));
    (void)utf16ToGbk(gbkToUtf16(text));
    (void)utf8ToGbk(body);
  }
  return 0;
}
