#include "json/response_body.h"

#include <string>
#include <string_view>

namespace larkbox {

namespace {

// White space a response may carry around its JSON: ASCII white space and the
// ideographic space, which the text layer counts as a space too.
Text trimResponse(const Text& text) {
  const std::string& bytes = text.str();
  std::size_t first = std::string::npos;
  std::size_t end = 0;  // one past the last byte that is not white space
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[pos]);
    std::size_t unit = 1;
    bool space =
        byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == '\v' || byte == '\f';
    if (byte >= 0x80) {
      unit = pos + 1 < bytes.size() ? 2 : 1;
      space = unit == 2 && byte == 0xA1 && static_cast<unsigned char>(bytes[pos + 1]) == 0xA1;
    }
    if (!space) {
      if (first == std::string::npos) {
        first = pos;
      }
      end = pos + unit;
    }
    pos += unit;
  }
  if (first == std::string::npos) {
    return {};
  }
  return Text(std::string_view(bytes).substr(first, end - first));
}

}  // namespace

Text jsonResponseBody(const Text& response) {
  Text trimmed = trimResponse(response);
  const std::string& bytes = trimmed.str();
  if (bytes.size() >= 2 && bytes.front() == '(' && bytes.back() == ')') {
    return Text(std::string_view(bytes).substr(1, bytes.size() - 2));
  }
  return trimmed;
}

}  // namespace larkbox
