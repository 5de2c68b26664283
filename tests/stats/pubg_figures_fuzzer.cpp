// Fuzzes the figure rules of the official API's answers: the ids of the player and the
// current season, and the overview's and squad page's figures, read from any bytes as
// an answer. Every reading parses its answers in engines of its own, which costs more
// than the rest, so one input takes one road, chosen by its first byte: a player list,
// a season list, the overview (the rest cut at its first zero byte into the lifetime
// and the ranked answer), or the squad page.
//
// Checked: an id is empty or a plain id (it goes into a request path); every figure is
// "-" or a number a label shows in full (no "inf", "nan" or exponent), or, for the best
// tier, a tier's name.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "stats/pubg_api.h"
#include "stats/pubg_figures.h"

using namespace larkbox;

namespace {

// A figure as realToText or twoDecimals writes a number a label can show.
bool isShownNumber(const std::string& figure) {
  if (figure.empty() || figure.find_first_not_of("-.0123456789") != std::string::npos) return false;
  char* end = nullptr;
  const double value = std::strtod(figure.c_str(), &end);
  return end == figure.c_str() + figure.size() && std::isfinite(value) &&
         std::fabs(value) <= kLargestFigure;
}

bool isFigure(const Text& figure) {
  return figure.str() == kNoFigure || isShownNumber(figure.str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      const std::string player = firstPlayerId(body);
      if (!player.empty() && !isPlainApiId(player)) __builtin_trap();
      break;
    }
    case 1: {
      const std::string season = currentSeasonId(body);
      if (!season.empty() && !isPlainApiId(season)) __builtin_trap();
      break;
    }
    case 2: {
      const std::size_t cut = body.find('\0');
      const std::string ranked = cut == std::string::npos ? std::string() : body.substr(cut + 1);
      const std::array<Text, 6> overview = overviewFigures(body.substr(0, cut), ranked);
      for (std::size_t i = 0; i < overview.size(); ++i) {
        // The best tier (index 4) is a name, not a number.
        if (i != 4 && !isFigure(overview[i])) __builtin_trap();
      }
      break;
    }
    default:
      for (const Text& figure : squadFigures(body)) {
        if (!isFigure(figure)) __builtin_trap();
      }
  }
  return 0;
}
