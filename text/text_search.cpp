// The searching text operations (find, reverse find, replace, split) and the searcher
// they share; docs/notes/text.md says why every search is linear.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>
#if !defined(_WIN32)
#include <string.h>  // memmem (GNU)
#endif

#include "text/text.h"
#include "text/text_units.h"

namespace larkbox {
namespace {

using namespace units;

constexpr std::size_t npos = std::string_view::npos;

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

}  // namespace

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
  return Text(std::move(out));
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

}  // namespace larkbox
