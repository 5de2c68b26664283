// Cutting one value out of a larger text: between two markers, after a header
// name's colon, or before a cookie entry's equals sign.
#pragma once

#include <optional>

#include "text/text.h"

namespace larkbox {

// The GBK bytes of the placeholder "#引号", which stands for a double quote in markers.
inline constexpr char kQuotePlaceholder[] = "#\xD2\xFD\xBA\xC5";

// Bytes after the first startMarker (searched from start; left out: the first byte)
// and before the first endMarker after it; empty when either is missing. Markers
// ignore ASCII case unless the mode says otherwise. "#引号" in a marker matches a
// double quote.
Text textBetween(const Text& text, const Text& startMarker, const Text& endMarker,
                 std::optional<int> start = std::nullopt,
                 CaseMode mode = CaseMode::IgnoreAsciiCase);

// Everything after the first ":" with spaces trimmed; empty without a ":".
Text headerValue(const Text& line);

// Everything before the first "=" (the whole entry without one), spaces trimmed.
Text cookieName(const Text& entry);

}  // namespace larkbox
