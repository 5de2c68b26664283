// GBK to UTF-8 / UTF-16 and back through the Windows code-page calls (code page 936).
// A conversion never fails and gives the same results as the iconv version: bytes that
// are not valid in the source encoding, and characters the target cannot hold, each
// become one "?".
//
// Windows reports an invalid sequence only as a failure of the whole call, so the
// text is converted in one call when it is valid (the usual case) and otherwise walked
// character by character, each character checked on its own, with the skip rules of
// the iconv version: a bad GBK sequence skips one byte, a broken UTF-8 sequence one
// byte, a well-formed character the target cannot hold the whole character.
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "text/gbk.h"

namespace larkbox {

namespace {

constexpr UINT kGbkCodePage = 936;

// The whole text in one call, or false when a byte sequence is invalid.
bool gbkRunToUtf16(std::string_view gbk, std::u16string& out) {
  if (gbk.empty()) return true;
  const int length = static_cast<int>(gbk.size());
  const int units =
      MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), length, nullptr, 0);
  if (units <= 0) return false;
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(units));
  MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), length,
                      reinterpret_cast<wchar_t*>(out.data() + start), units);
  return true;
}

// Code page 936 reads 0x80 as the euro sign and maps a few more lone bytes, where GBK
// as iconv knows it has none: the fast path is only taken when every byte of 0x80 or
// above starts a pair.
bool onlyAsciiAndPairs(std::string_view gbk) {
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    const auto byte = static_cast<unsigned char>(gbk[i]);
    if (byte < 0x80) continue;
    if (byte == 0x80 || byte == 0xFF || i + 1 == gbk.size()) return false;
    ++i;
  }
  return true;
}

std::u16string gbkToUtf16Units(std::string_view gbk) {
  std::u16string out;
  if (onlyAsciiAndPairs(gbk) && gbkRunToUtf16(gbk, out)) return out;
  out.clear();
  for (std::size_t i = 0; i < gbk.size();) {
    const auto byte = static_cast<unsigned char>(gbk[i]);
    if (byte < 0x80) {
      out.push_back(static_cast<char16_t>(byte));
      ++i;
      continue;
    }
    if (byte != 0x80 && byte != 0xFF && i + 1 < gbk.size() &&
        gbkRunToUtf16(gbk.substr(i, 2), out)) {
      i += 2;
      continue;
    }
    out.push_back(u'?');
    ++i;  // only the bad byte: an ASCII byte after a broken lead byte survives
  }
  return out;
}

// UTF-16 without surrogates to GBK; a character GBK cannot hold becomes "?" (no
// "best fit" look-alikes, as iconv gives none).
void bmpRunToGbk(std::u16string_view run, std::string& out) {
  if (run.empty()) return;
  const auto* units = reinterpret_cast<const wchar_t*>(run.data());
  const int length = static_cast<int>(run.size());
  const int bytes = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, units, length, nullptr,
                                        0, "?", nullptr);
  if (bytes <= 0) {
    out.append(run.size(), '?');
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(bytes));
  WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, units, length, out.data() + start, bytes,
                      "?", nullptr);
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// GBK holds no character outside the basic plane and no lone surrogate: each such
// character (a pair counts once) becomes one "?" and the runs between them are
// converted whole.
std::string utf16UnitsToGbk(std::u16string_view utf16) {
  std::string out;
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < utf16.size();) {
    const char16_t unit = utf16[i];
    if (!isHighSurrogate(unit) && !isLowSurrogate(unit)) {
      ++i;
      continue;
    }
    bmpRunToGbk(utf16.substr(runStart, i - runStart), out);
    out.push_back('?');
    const bool pair = isHighSurrogate(unit) && i + 1 < utf16.size() && isLowSurrogate(utf16[i + 1]);
    i += pair ? 2 : 1;
    runStart = i;
  }
  bmpRunToGbk(utf16.substr(runStart), out);
  return out;
}

// Length of the UTF-8 sequence a lead byte announces, 0 when it cannot lead one.
std::size_t utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether the byte at position `index` (1-based within the sequence) may follow
// `lead`: a continuation byte, narrowed after the leads that would otherwise start an
// over-long form, a surrogate or a value past U+10FFFF.
bool mayFollow(unsigned char lead, std::size_t index, unsigned char byte) {
  if ((byte & 0xC0) != 0x80) return false;
  if (index != 1) return true;
  if (lead == 0xE0) return byte >= 0xA0;
  if (lead == 0xED) return byte < 0xA0;
  if (lead == 0xF0) return byte >= 0x90;
  if (lead == 0xF4) return byte < 0x90;
  return true;
}

// UTF-8 to UTF-16, each broken sequence one "?": a bad byte is skipped alone, and a
// sequence cut off by the end of the text ends it with one "?".
std::u16string utf8ToUtf16Units(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char16_t>(lead));
      ++i;
      continue;
    }
    const std::size_t length = utf8SequenceLength(lead);
    std::size_t valid = length == 0 ? 0 : 1;
    while (valid > 0 && valid < length && i + valid < utf8.size() &&
           mayFollow(lead, valid, static_cast<unsigned char>(utf8[i + valid]))) {
      ++valid;
    }
    if (length == 0 || valid < length) {
      out.push_back(u'?');
      const bool cutOffAtTheEnd = length != 0 && i + valid == utf8.size();
      i = cutOffAtTheEnd ? utf8.size() : i + 1;
      continue;
    }
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    if (code > 0xFFFF) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

// Valid UTF-16 (from GBK) to UTF-8.
std::string utf16UnitsToUtf8(std::u16string_view utf16) {
  std::string out;
  if (utf16.empty()) return out;
  const auto* units = reinterpret_cast<const wchar_t*>(utf16.data());
  const int length = static_cast<int>(utf16.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, units, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return out;
  out.resize(static_cast<std::size_t>(bytes));
  WideCharToMultiByte(CP_UTF8, 0, units, length, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace

std::string gbkToUtf8(const Text& text) { return utf16UnitsToUtf8(gbkToUtf16Units(text.view())); }

Text utf8ToGbk(std::string_view utf8) { return Text(utf16UnitsToGbk(utf8ToUtf16Units(utf8))); }

std::u16string gbkToUtf16(const Text& text) { return gbkToUtf16Units(text.view()); }

Text utf16ToGbk(std::u16string_view utf16) { return Text(utf16UnitsToGbk(utf16)); }

}  // namespace larkbox
