// Cutting values out of larger texts, built only from the text operations so that
// they share their position and space rules.
#include "text/delimited.h"

namespace larkbox {

namespace {

// In a marker, the placeholder stands for a double quote, so that markers can be
// written where a quote character would end the surrounding literal.
Text expandQuotePlaceholder(const Text& marker) {
  return replaceText(marker, kQuotePlaceholder, "\"", std::nullopt, std::nullopt,
                     CaseMode::Sensitive);
}

}  // namespace

Text textBetween(const Text& text, const Text& startMarker, const Text& endMarker,
                 std::optional<int> start, CaseMode mode) {
  const Text startText = expandQuotePlaceholder(startMarker);
  const Text endText = expandQuotePlaceholder(endMarker);

  int p1 = findText(text, startText, start.value_or(0), mode);
  if (p1 != -1) p1 += startText.length();
  // The end search runs even when the start marker is missing (from the first byte
  // then); its result is simply not used.
  const int p2 = findText(text, endText, p1, mode);
  if (p1 == -1 || p2 == -1) return {};
  return textMid(text, p1, p2 - p1);
}

Text headerValue(const Text& line) {
  const int p = findText(line, ":");
  if (p == -1) return {};
  // Only the first colon counts, so a value holding colons comes back whole.
  return trimSpaces(textRight(line, textLength(line) - p));
}

Text cookieName(const Text& entry) {
  const int p = findText(entry, "=");
  const Text name = (p == -1) ? entry : textLeft(entry, p - 1);
  return trimSpaces(name);
}

}  // namespace larkbox
