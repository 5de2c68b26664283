/*
 * Converts whole strings: UTF-8 through paired Windows calls, the first measuring and the second
 * filling, and GBK through UTF-16 units copied one by one.
 */
#include "win/wide_text.h"

#include <windows.h>

#include "text/gbk.h"

namespace larkbox::win {

std::wstring wideFromUtf8(std::string_view utf8) {
  // The API fails on a length of 0, so empty text returns early.
  if (utf8.empty()) return {};
  const int length = static_cast<int>(utf8.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), units);
  return wide;
}

std::string utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  // The explicit length keeps a terminator out of the count: U+4E2D gives 3 bytes.
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

std::wstring wideFromGbk(const Text& gbk) {
  const std::u16string units = gbkToUtf16(gbk);
  // Both unit types are 16 bits on Windows, so surrogate pairs survive.
  return {units.begin(), units.end()};
}

Text gbkFromWide(std::wstring_view wide) {
  return utf16ToGbk(std::u16string(wide.begin(), wide.end()));
}

}  // namespace larkbox::win
