// Text at the edge of the Windows window: the layout's UTF-8, the program's GBK and
// Windows' UTF-16. A character GBK cannot hold becomes "?" (text/gbk.h); invalid
// UTF-8 becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "text/text.h"

namespace larkbox::win {

std::wstring wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::wstring_view wide);
std::wstring wideFromGbk(const Text& gbk);
Text gbkFromWide(std::wstring_view wide);

}  // namespace larkbox::win
