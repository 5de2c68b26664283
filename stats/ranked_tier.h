// The ranked tiers of the official API as the window names them, and the current
// rank shown beside the best one ("当前段位：").
//
// A tier is { "tier": "Platinum", "subTier": "3" } in a mode of a ranked answer's
// data.attributes.rankedGameModeStats (as bestTier and currentTier). The window has
// names for six tiers, from the lowest up: Bronze 青铜, Silver 白银, Gold 黄金,
// Platinum 铂金, Diamond 钻石, Master 大师. A tier of any other name (Crystal in newer
// seasons, "Unranked") is not one the window can show, and counts as no tier.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "stats/api_document.h"
#include "text/text.h"

namespace larkbox {

struct RankedTier final {
  std::size_t rank = 0;        // 0 for Bronze up to 5 for Master
  std::optional<int> subTier;  // 1 to 99, when the answer holds one as a whole number
};

// Whether a is a better tier than b: a higher tier, or within one tier a smaller
// sub-tier (1 is the top of a tier); a tier without a sub-tier counts below its
// numbered ones. Equal tiers are not better.
bool isBetterTier(const RankedTier& a, const RankedTier& b);

// The best tier under member ("bestTier", "currentTier") over the six game modes of
// a ranked answer (kAllGameModes, pubg_figures.h), and the mode it is in; the first
// of equal ones. Nothing when no mode holds a tier the window has a name for. The
// sub-tier may be a string or a number; any other value, or one that is not a whole
// number of one or two digits, counts as none.
struct ModeTier final {
  RankedTier tier;
  std::string_view mode;
};
std::optional<ModeTier> bestTierOf(ApiDocument& ranked, std::string_view member);

// The tier as the window shows it, in GBK: "铂金 5", or "大师" without a sub-tier;
// kNoFigure for a rank past Master.
Text tierText(const RankedTier& tier);

// The current rank from a ranked answer: the best currentTier over the modes, as
// tierText writes it, then a blank and that mode's currentRankPoint in brackets:
// "铂金 3 (2634)". The points are left off when the mode holds no number a label can
// show there ("铂金 3"). kNoFigure ("-") when no mode has a current tier the window can
// name, for an empty body (no current season, no ranked record) and for a body that
// is not JSON. GBK.
Text currentRankText(const std::string& rankedBody);
// The same from the answer already read, for a caller that reads it for more.
Text currentRankText(ApiDocument& ranked);

}  // namespace larkbox
