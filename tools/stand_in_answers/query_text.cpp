/*
 * Splits a request target's query into decoded name and value pairs and looks up entries in such
 * lists. Lookups return the first match, so a repeated name hides later ones.
 */
#include "tools/stand_in_answers/query_text.h"

#include "text/ascii.h"

namespace larkbox::tools {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string decodedQueryPart(std::string_view part) {
  std::string decoded;
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (part[i] == '+') {
      decoded += ' ';
    } else if (part[i] == '%' && i + 2 < part.size() && hexValue(part[i + 1]) >= 0 &&
               hexValue(part[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, "A". Decoded bytes are not looked at again, so "%2541"
      // becomes "%41".
      decoded += static_cast<char>(hexValue(part[i + 1]) * 16 + hexValue(part[i + 2]));
      i += 2;
    } else {
      decoded += part[i];
    }
  }
  return decoded;
}

QueryItems queryItems(std::string_view target) {
  QueryItems query;
  const std::size_t mark = target.find('?');
  if (mark == std::string_view::npos) return query;
  std::string_view rest = target.substr(mark + 1);
  while (true) {
    const std::size_t amp = rest.find('&');
    // Splitting comes before decoding, so "%26" in a value does not end the item. Without a
    // further "&" the item is all the rest.
    const std::string_view item = rest.substr(0, amp);
    const std::size_t eq = item.find('=');
    query.emplace_back(
        decodedQueryPart(item.substr(0, eq)),
        eq == std::string_view::npos ? std::string() : decodedQueryPart(item.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return query;
}

std::string headerItem(const HeaderItems& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (equalsIgnoringAsciiCase(key, name)) return value;
  }
  return {};
}

// The pointer is good only while the list is unchanged; null tells a missing item from an empty
// one.
const std::string* queryValue(const QueryItems& items, std::string_view name) {
  for (const auto& [key, value] : items) {
    if (key == name) return &value;
  }
  return nullptr;
}

}  // namespace larkbox::tools
