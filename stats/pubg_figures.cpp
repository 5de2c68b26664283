#include "stats/pubg_figures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "json/json_document.h"
#include "stats/pubg_api.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

constexpr char kLifetimeModes[] = "data.attributes.gameModeStats";
constexpr char kRankedModes[] = "data.attributes.rankedGameModeStats";

// The tiers from the lowest up, with the names the window shows.
struct Tier {
  std::string_view apiName;
  std::string_view shownName;  // UTF-8
};
constexpr std::array<Tier, 6> kTiers{{
    {"Bronze", "青铜"},
    {"Silver", "白银"},
    {"Gold", "黄金"},
    {"Platinum", "铂金"},
    {"Diamond", "钻石"},
    {"Master", "大师"},
}};

bool showable(double value) { return std::isfinite(value) && std::fabs(value) <= kLargestFigure; }

// A document of its own, holding one answer. The body goes to JSON.parse as a string
// value; the engine speaks GBK at its edge, so the UTF-8 body is converted first (no
// figure the look-ups read holds anything but ASCII).
class Answer final {
 public:
  explicit Answer(const std::string& body) {
    if (!body.empty()) parsed_ = document_.parse(utf8ToGbk(body));
  }
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;

  // Paths are built by this file from fixed names only, never from an answer.
  std::optional<double> number(const std::string& path) {
    if (!parsed_ || document_.typeOf(Text(path)) != JsonValueType::Number) return std::nullopt;
    const double value = document_.getNumber(Text(path));
    if (!showable(value)) return std::nullopt;
    return value;
  }
  std::optional<std::string> text(const std::string& path) {
    if (!parsed_) return std::nullopt;
    const JsonValueType type = document_.typeOf(Text(path));
    if (type != JsonValueType::String && type != JsonValueType::Number) return std::nullopt;
    return document_.getText(Text(path)).str();
  }
  // Whether the value is the boolean true (a string "true" is not).
  bool isTrue(const std::string& path) {
    if (!parsed_) return false;
    // Booleans are the one kind typeOf lumps under Other; getText writes them out.
    return document_.typeOf(Text(path)) == JsonValueType::Other &&
           document_.getText(Text(path)) == Text("true");
  }
  int count(const std::string& path) {
    if (!parsed_ || document_.typeOf(Text(path)) != JsonValueType::Array) return 0;
    return document_.count(Text(path));
  }

 private:
  JsonDocument document_;
  bool parsed_ = false;
};

std::string modePath(const char* modes, std::string_view mode, std::string_view member) {
  return std::string(modes) + "['" + std::string(mode) + "']." + std::string(member);
}

// The sum of a member over modes; nothing when no mode holds it.
template <std::size_t N>
std::optional<double> modeSum(Answer& answer, const std::array<std::string_view, N>& modes,
                              std::string_view member) {
  std::optional<double> sum;
  for (const std::string_view mode : modes) {
    if (const std::optional<double> value = answer.number(modePath(kLifetimeModes, mode, member))) {
      sum = sum.value_or(0) + *value;
    }
  }
  return sum;
}

Text shown(const std::optional<double>& value) {
  return value && showable(*value) ? realToText(*value) : Text(kNoFigure);
}

// The rank of a tier from the bottom, or nothing for a name the window has no text for.
std::optional<std::size_t> tierRank(std::string_view apiName) {
  for (std::size_t i = 0; i < kTiers.size(); ++i) {
    if (kTiers[i].apiName == apiName) return i;
  }
  return std::nullopt;
}

// A sub-tier as the window shows it: a whole number of one or two digits.
std::optional<int> subTierNumber(const std::optional<std::string>& text) {
  if (!text || text->empty() || text->size() > 2) return std::nullopt;
  int number = 0;
  const auto [rest, error] = std::from_chars(text->data(), text->data() + text->size(), number);
  if (error != std::errc() || rest != text->data() + text->size()) return std::nullopt;
  return number;
}

Text bestTier(Answer& ranked) {
  std::optional<std::size_t> bestRank;
  std::optional<int> bestSubTier;
  for (const std::string_view mode : kAllGameModes) {
    const std::optional<std::string> tier =
        ranked.text(modePath(kRankedModes, mode, "bestTier.tier"));
    const std::optional<std::size_t> rank = tier ? tierRank(*tier) : std::nullopt;
    if (!rank) continue;
    const std::optional<int> subTier =
        subTierNumber(ranked.text(modePath(kRankedModes, mode, "bestTier.subTier")));
    // Sub-tier 1 is the top of a tier; a tier without a sub-tier counts below its numbered ones.
    const bool better =
        !bestRank || *rank > *bestRank ||
        (*rank == *bestRank && subTier && (!bestSubTier || *subTier < *bestSubTier));
    if (better) {
      bestRank = rank;
      bestSubTier = subTier;
    }
  }
  if (!bestRank) return kNoFigure;
  std::string name(kTiers[*bestRank].shownName);
  if (bestSubTier) name += " " + std::to_string(*bestSubTier);
  return utf8ToGbk(name);
}

std::optional<double> bestRankPoint(Answer& ranked) {
  std::optional<double> best;
  for (const std::string_view mode : kAllGameModes) {
    if (const std::optional<double> points =
            ranked.number(modePath(kRankedModes, mode, "bestRankPoint"))) {
      best = std::max(best.value_or(*points), *points);
    }
  }
  return best;
}

}  // namespace

std::string firstPlayerId(const std::string& playersBody) {
  Answer players(playersBody);
  if (players.count("data") == 0) return {};
  const std::optional<std::string> id = players.text("data[0].id");
  return id && isPlainApiId(*id) ? *id : std::string();
}

std::string currentSeasonId(const std::string& seasonsBody, const CancelToken* cancel) {
  Answer seasons(seasonsBody);
  const int count = std::min(seasons.count("data"), kMaxSeasonEntries);
  for (int i = 0; i < count; ++i) {
    if (cancel != nullptr && cancel->cancelled()) return {};
    const std::string season = "data[" + std::to_string(i) + "]";
    if (!seasons.isTrue(season + ".attributes.isCurrentSeason")) continue;
    const std::optional<std::string> id = seasons.text(season + ".id");
    return id && isPlainApiId(*id) ? *id : std::string();
  }
  return {};
}

ApiOverviewFigures overviewFigures(const std::string& lifetimeBody, const std::string& rankedBody) {
  Answer lifetime(lifetimeBody);
  Answer ranked(rankedBody);
  return {shown(modeSum(lifetime, kAllGameModes, "roundsPlayed")),
          shown(modeSum(lifetime, kAllGameModes, "wins")),
          shown(modeSum(lifetime, kAllGameModes, "top10s")),
          shown(modeSum(lifetime, kAllGameModes, "kills")),
          bestTier(ranked),
          shown(bestRankPoint(ranked))};
}

Figures<kSquadFigures.size()> squadFigures(const std::string& lifetimeBody) {
  Answer lifetime(lifetimeBody);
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
  const Text kda = kills && assists && losses && *losses > 0
                       ? twoDecimals((*kills + *assists) / *losses)
                       : Text(kNoFigure);
  return {shown(modeSum(lifetime, kSquadGameModes, "roundsPlayed")),
          shown(modeSum(lifetime, kSquadGameModes, "top10s")),
          shown(modeSum(lifetime, kSquadGameModes, "wins")), shown(mostKills), kda};
}

Text twoDecimals(double value) {
  if (!showable(value)) return kNoFigure;
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (error != std::errc()) return kNoFigure;
  return Text(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

}  // namespace larkbox
