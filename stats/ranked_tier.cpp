/*
 * Picks the best tier out of a ranked answer and writes it as a GBK label. bestTierOf reads each
 * mode's tier by its JSON path, turns the name into an index of the tier table and compares by
 * that index first, then by sub-tier. currentRankText takes the points from the mode that won, so
 * tier and points belong together.
 */
#include "stats/ranked_tier.h"

#include <array>
#include <charconv>

#include "stats/pubg_figures.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

constexpr char kRankedModes[] = "data.attributes.rankedGameModeStats";

// The tiers from the lowest up, with the names the window shows (UTF-8).
struct TierName {
  std::string_view apiName;
  std::string_view shownName;
};
// The position here is RankedTier::rank, so the order decides which tier is better: Gold at 2
// beats Silver at 1.
constexpr std::array<TierName, 6> kTierNames{{
    {"Bronze", "青铜"},
    {"Silver", "白银"},
    {"Gold", "黄金"},
    {"Platinum", "铂金"},
    {"Diamond", "钻石"},
    {"Master", "大师"},
}};

std::optional<std::size_t> tierRank(std::string_view apiName) {
  for (std::size_t i = 0; i < kTierNames.size(); ++i) {
    if (kTierNames[i].apiName == apiName) return i;
  }
  return std::nullopt;
}

// A sub-tier as the window shows it: a whole number of one or two digits.
std::optional<int> subTierNumber(const std::optional<std::string>& text) {
  if (!text || text->empty() || text->size() > 2) return std::nullopt;
  int number = 0;
  const auto [rest, error] = std::from_chars(text->data(), text->data() + text->size(), number);
  // from_chars stops without an error at the first character it cannot use: "3a" gives 3 with rest
  // on the "a", and only the second test turns it away.
  if (error != std::errc() || rest != text->data() + text->size()) return std::nullopt;
  return number;
}

// Paths are built from the program's fixed mode and member names only.
std::string modePath(std::string_view mode, std::string_view member) {
  return std::string(kRankedModes) + "['" + std::string(mode) + "']." + std::string(member);
}

}  // namespace

bool isBetterTier(const RankedTier& a, const RankedTier& b) {
  if (a.rank != b.rank) return a.rank > b.rank;
  // Within one rank, 2 beats 5 and 5 beats none.
  return a.subTier && (!b.subTier || *a.subTier < *b.subTier);
}

std::optional<ModeTier> bestTierOf(ApiDocument& ranked, std::string_view member) {
  std::optional<ModeTier> best;
  for (const std::string_view mode : kAllGameModes) {
    const std::string tierPath = modePath(mode, member);
    const std::optional<std::string> name = ranked.text(tierPath + ".tier");
    const std::optional<std::size_t> rank = name ? tierRank(*name) : std::nullopt;
    if (!rank) continue;
    const RankedTier tier{*rank, subTierNumber(ranked.text(tierPath + ".subTier"))};
    // Replacing only on strictly better means a later mode with an equal tier does not bring in
    // its points.
    if (!best || isBetterTier(tier, best->tier)) best = ModeTier{tier, mode};
  }
  return best;
}

Text tierText(const RankedTier& tier) {
  if (tier.rank >= kTierNames.size()) return kNoFigure;
  std::string name(kTierNames[tier.rank].shownName);
  if (tier.subTier) name += " " + std::to_string(*tier.subTier);
  return utf8ToGbk(name);
}

Text currentRankText(const std::string& rankedBody) {
  ApiDocument ranked(rankedBody);
  return currentRankText(ranked);
}

Text currentRankText(ApiDocument& ranked) {
  const std::optional<ModeTier> current = bestTierOf(ranked, "currentTier");
  if (!current) return kNoFigure;
  const Text tier = tierText(current->tier);
  const std::optional<double> points = ranked.number(modePath(current->mode, "currentRankPoint"));
  if (!points) return tier;
  return concatText({tier, " (", realToText(*points), ")"});
}

}  // namespace larkbox
