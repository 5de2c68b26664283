// The overview's list of recent matches on the official API, after the figures are
// shown: the newest matches of the player search, at most kListedMatches, one row
// each (match_band.h).
//
// A job of its own on the background runner, claiming the list: a newer overview
// cancels it, as does the exit. On the worker, the match cache (match_cache.h) is read
// from the data folder; only the matches it does not hold are asked for, four at a
// time (the match route needs no key and is not rate-limited; each answer is read on a
// thread of its own while the next request goes out), their summaries added to the
// cache, which is written back. A match that
// does not arrive, or whose answer does not hold the player, leaves its row out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stats/lookup_context.h"
#include "stats/match_summary.h"
#include "stats/pubg_api.h"
#include "web/cancel_token.h"

namespace larkbox {

// How many match requests run at once.
inline constexpr std::size_t kMatchRequestsAtOnce = 4;

// The summaries of the matches, in their order; nothing for a match that did not
// arrive. Asks only for matches the cache under dataFolder does not hold.
std::vector<std::optional<MatchSummary>> fetchMatchSummaries(
    const PubgApiAccess& access, const std::string& accountId,
    const std::vector<std::string>& matchIds, const Text& dataFolder, CancelToken& token);

// Starts the list's job; no matches at all shows "最近14天没有比赛" at once.
void lookUpRecentMatches(LookUpContext& context, const PubgApiAccess& access, std::string accountId,
                         std::vector<std::string> matchIds);

}  // namespace larkbox
