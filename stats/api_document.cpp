/*
 * Guards each read of one parsed answer by the value's JSON type, so that a missing or unexpected
 * value gives the empty result instead of being converted.
 */
#include "stats/api_document.h"

#include <cmath>

#include "stats/pubg_figures.h"
#include "text/gbk.h"

namespace larkbox {

ApiDocument::ApiDocument(const std::string& utf8Body) {
  // An empty body skips the parser and leaves parsed_ false, which every read tests before it
  // touches document_.
  if (!utf8Body.empty()) parsed_ = document_.parse(utf8ToGbk(utf8Body));
}

ApiDocument::~ApiDocument() = default;

std::optional<double> ApiDocument::number(const std::string& path) {
  if (!parsed_ || document_.typeOf(Text(path)) != JsonValueType::Number) return std::nullopt;
  const double value = document_.getNumber(Text(path));
  // The limit applies to the magnitude, so large negative figures are refused too; a value of
  // exactly kLargestFigure still passes.
  if (!std::isfinite(value) || std::fabs(value) > kLargestFigure) return std::nullopt;
  return value;
}

std::optional<std::string> ApiDocument::text(const std::string& path) {
  if (!parsed_) return std::nullopt;
  const JsonValueType type = document_.typeOf(Text(path));
  if (type != JsonValueType::String && type != JsonValueType::Number) return std::nullopt;
  return document_.getText(Text(path)).str();
}

bool ApiDocument::isTrue(const std::string& path) {
  // Booleans are the one kind typeOf lumps under Other; getText writes them out.
  return parsed_ && document_.typeOf(Text(path)) == JsonValueType::Other &&
         document_.getText(Text(path)) == Text("true");
}

int ApiDocument::count(const std::string& path) {
  if (!parsed_ || document_.typeOf(Text(path)) != JsonValueType::Array) return 0;
  return document_.count(Text(path));
}

}  // namespace larkbox
