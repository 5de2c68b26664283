// A request target's query as a form-handling server reads it: items split at "&",
// each at its first "=", "%XX" and "+" (a blank) decoded.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larkbox::tools {

using QueryItems = std::vector<std::pair<std::string, std::string>>;

// decodedQueryPart("a%20b+c") == "a b c"; a "%" without two hex digits stays as it is.
std::string decodedQueryPart(std::string_view part);

// The items after the target's "?", in arrival order; none without a "?". An item
// without "=" has an empty value.
QueryItems queryItems(std::string_view target);

// The value of the first item of that name; nothing when there is none.
const std::string* queryValue(const QueryItems& items, std::string_view name);

// Header lines as a server records them, and the value of the first line of a name
// (ignoring ASCII case); empty when there is none.
using HeaderItems = std::vector<std::pair<std::string, std::string>>;
std::string headerItem(const HeaderItems& headers, std::string_view name);

}  // namespace larkbox::tools
