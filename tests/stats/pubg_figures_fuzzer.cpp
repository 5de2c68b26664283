// Fuzzes the figure rules of the official API's answers: the ids of the player and the
// current season, and the overview's and squad page's figures, read from any bytes as
// an answer. The input is cut in two at its first zero byte: the lifetime answer and
// the ranked answer (each also read as a player list and a season list).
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

bool isFigure(const Text& figure) { return figure.str() == kNoFigure || isShownNumber(figure.str()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\0');
  const std::string lifetime = input.substr(0, cut);
  const std::string ranked = cut == std::string::npos ? std::string() : input.substr(cut + 1);

  for (const std::string* body : {&lifetime, &ranked}) {
    const std::string player = firstPlayerId(*body);
    if (!player.empty() && !isPlainApiId(player)) __builtin_trap();
    const std::string season = currentSeasonId(*body);
    if (!season.empty() && !isPlainApiId(season)) __builtin_trap();
  }
  const std::array<Text, 6> overview = overviewFigures(lifetime, ranked);
  for (std::size_t i = 0; i < overview.size(); ++i) {
    // The best tier (index 4) is a name, not a number.
    if (i != 4 && !isFigure(overview[i])) __builtin_trap();
  }
  for (const Text& figure : squadFigures(lifetime)) {
    if (!isFigure(figure)) __builtin_trap();
  }
  return 0;
}
