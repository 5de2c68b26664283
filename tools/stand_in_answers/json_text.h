// Writing the stand-in's JSON:API answers: members from name/value pairs whose values
// are JSON already. The fixtures are our own texts, so nothing here escapes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larkbox::tools {

// A number as the API writes it: at most two decimals, no trailing zeros.
inline std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

inline std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

inline std::string object(const std::vector<std::pair<std::string_view, std::string>>& members) {
  std::string json = "{";
  for (const auto& [name, value] : members) {
    if (json.size() > 1) json += ",";
    json += quoted(name) + ":" + value;
  }
  return json + "}";
}

// An array of values that are JSON already.
inline std::string array(const std::vector<std::string>& values) {
  std::string json = "[";
  for (const std::string& value : values) {
    if (json.size() > 1) json += ",";
    json += value;
  }
  return json + "]";
}

// {"type": type, "id": id}
inline std::string resource(std::string_view type, std::string_view id) {
  return object({{"type", quoted(type)}, {"id", quoted(id)}});
}

inline std::string link(std::string_view platform, std::string_view rest) {
  return object({{"self", quoted("https://api.pubg.com/shards/" + std::string(platform) +
                                 std::string(rest))}});
}

}  // namespace larkbox::tools
