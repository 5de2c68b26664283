// The code-page edge: GBK inside the program, UTF-8 or UTF-16 at the window, the
// script engine and file paths. A character GBK cannot hold becomes "?"; bytes that
// are not valid in the source encoding become "?" too, so a conversion never fails.
#pragma once

#include <string>
#include <string_view>

#include "text/text.h"

namespace larkbox {

std::string gbkToUtf8(const Text& text);
Text utf8ToGbk(std::string_view utf8);
std::u16string gbkToUtf16(const Text& text);
Text utf16ToGbk(std::u16string_view utf16);

}  // namespace larkbox
