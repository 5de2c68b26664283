/*
 * Reads ids and figures out of the API's answers and returns the figures as finished label texts.
 * Numbers stay optional while they are summed or compared, so a missing member remains distinct
 * from a real 0, and they become text or kNoFigure only at the end. Ids are handed on only after
 * isPlainApiId, because they go into later request paths.
 */
#include "stats/pubg_figures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "stats/api_document.h"
#include "stats/pubg_api.h"
#include "stats/ranked_tier.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

constexpr char kLifetimeModes[] = "data.attributes.gameModeStats";
constexpr char kRankedModes[] = "data.attributes.rankedGameModeStats";

bool showable(double value) { return std::isfinite(value) && std::fabs(value) <= kLargestFigure; }

// The brackets are needed for names such as "squad-fpp", whose hyphen cannot stand in a dotted
// member name: its wins are at data.attributes.gameModeStats['squad-fpp'].wins. Mode and member go
// in unescaped, so they must be the program's own constants, not text from an answer.
std::string modePath(const char* modes, std::string_view mode, std::string_view member) {
  return std::string(modes) + "['" + std::string(mode) + "']." + std::string(member);
}

// The sum of a member over modes; nothing when no mode holds it.
template <std::size_t N>
std::optional<double> modeSum(ApiDocument& answer, const std::array<std::string_view, N>& modes,
                              std::string_view member) {
  std::optional<double> sum;
  for (const std::string_view mode : modes) {
    if (const std::optional<double> value = answer.number(modePath(kLifetimeModes, mode, member))) {
      // The sum comes into being with the first number found, so modes that all hold 0 add up to
      // 0, while no number at all leaves it empty.
      sum = sum.value_or(0) + *value;
    }
  }
  return sum;
}

Text shown(const std::optional<double>& value) {
  return value && showable(*value) ? realToText(*value) : Text(kNoFigure);
}

Text bestTier(ApiDocument& ranked) {
  const std::optional<ModeTier> best = bestTierOf(ranked, "bestTier");
  return best ? tierText(best->tier) : Text(kNoFigure);
}

std::optional<double> bestRankPoint(ApiDocument& ranked) {
  std::optional<double> best;
  for (const std::string_view mode : kAllGameModes) {
    if (const std::optional<double> points =
            ranked.number(modePath(kRankedModes, mode, "bestRankPoint"))) {
      // The first value is compared with itself, not with 0, so a lone negative number would still
      // be the best.
      best = std::max(best.value_or(*points), *points);
    }
  }
  return best;
}

}  // namespace

std::string firstPlayerId(const std::string& playersBody) {
  ApiDocument players(playersBody);
  if (players.count("data") == 0) return {};
  const std::optional<std::string> id = players.text("data[0].id");
  return id && isPlainApiId(*id) ? *id : std::string();
}

std::string currentSeasonId(const std::string& seasonsBody, const CancelToken* cancel) {
  ApiDocument seasons(seasonsBody);
  const int count = std::min(seasons.count("data"), kMaxSeasonEntries);
  for (int i = 0; i < count; ++i) {
    // Asked before each entry, so a long list is left soon after a cancel. The empty result looks
    // like a list without a current season; a caller that must tell them apart has to ask the
    // token.
    if (cancel != nullptr && cancel->cancelled()) return {};
    const std::string season = "data[" + std::to_string(i) + "]";
    if (!seasons.isTrue(season + ".attributes.isCurrentSeason")) continue;
    const std::optional<std::string> id = seasons.text(season + ".id");
    // The first entry marked current decides. When its id is missing or not plain, the search does
    // not go on to later entries.
    return id && isPlainApiId(*id) ? *id : std::string();
  }
  return {};
}

ApiOverviewFigures overviewFigures(const std::string& lifetimeBody, const std::string& rankedBody) {
  ApiDocument ranked(rankedBody);
  return overviewFigures(lifetimeBody, ranked);
}

ApiOverviewFigures overviewFigures(const std::string& lifetimeBody, ApiDocument& ranked) {
  ApiDocument lifetime(lifetimeBody);
  return {shown(modeSum(lifetime, kAllGameModes, "roundsPlayed")),
          shown(modeSum(lifetime, kAllGameModes, "wins")),
          shown(modeSum(lifetime, kAllGameModes, "top10s")),
          shown(modeSum(lifetime, kAllGameModes, "kills")),
          bestTier(ranked),
          shown(bestRankPoint(ranked))};
}

Figures<kSquadFigures.size()> squadFigures(const std::string& lifetimeBody) {
  ApiDocument lifetime(lifetimeBody);
  std::optional<double> mostKills;
  for (const std::string_view mode : kSquadGameModes) {
    if (const std::optional<double> kills =
            lifetime.number(modePath(kLifetimeModes, mode, "roundMostKills"))) {
      mostKills = std::max(mostKills.value_or(*kills), *kills);
    }
  }
  const std::optional<double> kills = modeSum(lifetime, kSquadGameModes, "kills");
  const std::optional<double> assists = modeSum(lifetime, kSquadGameModes, "assists");
  const std::optional<double> losses = modeSum(lifetime, kSquadGameModes, "losses");
  // Both modes are added up before the division, so the mode with more losses weighs more. With 10
  // kills, 8 assists and 7 losses the result is 18 / 7 = 2.571, shown as "2.57".
  const Text kda = kills && assists && losses && *losses > 0
                       ? twoDecimals((*kills + *assists) / *losses)
                       : Text(kNoFigure);
  return {shown(modeSum(lifetime, kSquadGameModes, "roundsPlayed")),
          shown(modeSum(lifetime, kSquadGameModes, "top10s")),
          shown(modeSum(lifetime, kSquadGameModes, "wins")), shown(mostKills), kda};
}

Text twoDecimals(double value) {
  // This check also bounds the length: a sign, 13 digits, the point and two decimals make 17
  // characters, well within the buffer.
  if (!showable(value)) return kNoFigure;
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (error != std::errc()) return kNoFigure;
  // to_chars writes no terminating null, so the length has to come from end.
  return Text(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

}  // namespace larkbox
