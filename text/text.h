// Text, Bytes and TextArray: the value types every other layer of larkbox works in.
//
// A Text is a run of GBK bytes with no zero byte; the empty text is also "absent".
// Positions are 1-based byte positions, -1 means "not found", and a length of zero
// or less gives an empty result. A byte of 0x80 or above starts a double-byte
// character and takes the next byte with it: scanning operations (find, replace,
// split, trim, remove spaces, lower-case) step over such a pair as one unit, while
// cutting operations (left, right, mid, bytesLeft) count plain bytes and may cut a
// pair in half. A lone lead byte at the very end of a text is treated as one unit
// of its own and never makes a scan read past the end.
//
// Spaces are the ASCII space 0x20 and the ideographic space 0xA1 0xA1 only.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larkbox {

// GBK bytes without a zero byte. Building a Text from bytes keeps those before the
// first zero byte, so the invariant holds whatever the source.
class Text final {
 public:
  Text() = default;
  Text(const char* bytes);         // NOLINT(google-explicit-constructor): literals read as texts
  Text(std::string_view bytes);    // NOLINT(google-explicit-constructor)
  Text(const std::string& bytes);  // NOLINT(google-explicit-constructor)
  Text(std::string&& bytes);       // NOLINT(google-explicit-constructor): takes the buffer over

  const std::string& str() const { return bytes_; }
  std::string_view view() const { return bytes_; }
  const char* c_str() const { return bytes_.c_str(); }
  int length() const { return static_cast<int>(bytes_.size()); }
  bool empty() const { return bytes_.empty(); }
  unsigned char at(std::size_t index) const { return static_cast<unsigned char>(bytes_[index]); }

  friend bool operator==(const Text&, const Text&) = default;

 private:
  std::string bytes_;
};

// A counted byte buffer that may hold zero bytes.
class Bytes final {
 public:
  Bytes() = default;
  explicit Bytes(std::string bytes) : bytes_(std::move(bytes)) {}
  Bytes(const void* data, std::size_t size) : bytes_(static_cast<const char*>(data), size) {}

  const std::string& str() const { return bytes_; }
  std::string& str() { return bytes_; }
  std::string_view view() const { return bytes_; }
  const char* data() const { return bytes_.data(); }
  int size() const { return static_cast<int>(bytes_.size()); }
  bool empty() const { return bytes_.empty(); }

  friend bool operator==(const Bytes&, const Bytes&) = default;

 private:
  std::string bytes_;
};

// 1-based array of texts, as splitText makes it.
using TextArray = std::vector<Text>;

// Whether a search folds ASCII letters.
enum class CaseMode { Sensitive, IgnoreAsciiCase };

int textLength(const Text& text);
Text textLeft(const Text& text, int n);
Text textRight(const Text& text, int n);
// Empty when start < 1, start > length or n <= 0; a start below 1 is not moved up.
Text textMid(const Text& text, int start, int n);

// First occurrence at or after start (left out, or 1 or less: the first byte).
// An empty sought text gives 1 when the searched region has a byte, else -1.
// Candidates step over double-byte characters, so no match begins on a trail byte.
// IgnoreAsciiCase folds A-Z to a-z on every byte, trail bytes included.
int findText(const Text& text, const Text& sought, std::optional<int> start = std::nullopt,
             CaseMode mode = CaseMode::Sensitive);
// Last occurrence in the whole text, candidates stepped as in findText.
int findTextReverse(const Text& text, const Text& sought, CaseMode mode = CaseMode::Sensitive);

Text toLower(const Text& text);
// Full-width forms folded to ASCII, leading white space skipped, optional sign, digits.
int toInteger(const Text& text);
Text trimSpaces(const Text& text);
Text removeSpaces(const Text& text);

// A left-out replacement is empty; a left-out (or below 1) start is 1; a left-out
// count replaces every occurrence, a count of 0 replaces nothing.
Text replaceText(const Text& text, const Text& sought, const Text& replacement = {},
                 std::optional<int> start = std::nullopt, std::optional<int> count = std::nullopt,
                 CaseMode mode = CaseMode::Sensitive);

// A left-out delimiter is ","; an empty one gives the whole text as one item.
// A left-out maxCount is no limit; 0 or a negative one gives no items.
TextArray splitText(const Text& text, std::optional<Text> delimiter = std::nullopt,
                    std::optional<int> maxCount = std::nullopt);

Bytes textToBytes(const Text& text);
Text bytesToText(const Bytes& bytes);
Text blankText(int n);
Bytes blankBytes(int n);
Bytes bytesLeft(const Bytes& bytes, int n);
Text concatText(std::initializer_list<Text> parts);
Bytes concatBytes(std::initializer_list<Bytes> parts);
int compareText(const Text& a, const Text& b);
// 0 when equal; the program only tests equality.
int compareBytes(const Bytes& a, const Bytes& b);
Text intToText(int value);
// printf "%.13g" with at least three exponent digits on every platform (1e+020).
Text realToText(double value);

int arraySize(const TextArray& array);
// The text at the 1-based index; the empty text outside 1..size.
Text arrayItem(const TextArray& array, int index);
void arrayAppend(TextArray& array, const Text& text);

}  // namespace larkbox
