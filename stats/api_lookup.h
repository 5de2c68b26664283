// The worker's part of a look-up on the official API: what it starts from (ApiPlan,
// read from the session on the window's thread), the exchanges, and what it brings
// back (ApiResult, kept and shown on the window's thread by pubg_lookups.cpp).
//
// The exchanges wait on as few answers in a row as the data allows:
//   1. the player search, and the season list when no list of the last day is kept,
//      side by side;
//   2. the lifetime record, and the ranked record of the current season (overview
//      only), side by side: both need only the account id.
// So the figures wait on at most two answers in a row. The player search also brings
// the ids of the player's recent matches, which the list asks for afterwards
// (recent_matches.h). Whatever the session already holds is not asked again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "stats/answer_cache.h"
#include "stats/figure_rows.h"
#include "stats/pubg_api.h"
#include "stats/pubg_figures.h"
#include "stats/rate_budget.h"
#include "stats/season_cache.h"
#include "text/text.h"
#include "web/cancel_token.h"

namespace larkbox {

enum class ApiPage { Overview, Squad };

// What a look-up starts from. The worker gets a copy and never touches the session.
struct ApiPlan final {
  PubgApiAccess access;
  ApiPage page = ApiPage::Overview;
  Text name;
  std::optional<std::string> accountId;
  std::vector<std::string> matchIds;  // with accountId: the player search's, newest first
  std::optional<AnswerCache::Entry> lifetime;
  std::optional<std::string> seasonId;  // "" for "no season is current"
  std::optional<std::string> ranked;    // "" for "no ranked record"
  // Where a fetched season list is kept, and the seasons kept so far.
  Text dataFolder;
  SeasonCache seasons;
  std::int64_t now = 0;  // Unix seconds, the session's clock
};

// The rate-limited requests the plan still has to send: the player search, the
// lifetime record, the season list and the ranked record, each unless kept.
int rateLimitedRequests(const ApiPlan& plan);

// What the worker brings back: the outcome, the figures, and what it fetched, for the
// session to keep (also after a failure, so a retry asks only for the rest).
struct ApiResult final {
  ApiOutcome outcome = ApiOutcome::Answered;
  std::optional<std::int64_t> rateLimitReset;
  RateBudget budget;  // as this look-up's answers told it
  std::optional<std::string> fetchedAccountId;
  std::vector<std::string> fetchedMatchIds;
  std::vector<std::pair<std::string, std::string>> fetchedAnswers;  // path, body
  std::optional<std::string> fetchedSeasonId;
  std::optional<AnswerCache::Clock::time_point> lifetimeStored;  // cached lifetime only
  ApiOverviewFigures overview;
  Text currentRank;  // currentRankText (ranked_tier.h)
  Figures<kSquadFigures.size()> squad;
  // The player whose recent matches the list shows (overview only).
  std::string accountId;
  std::vector<std::string> matchIds;
};

ApiResult runApiLookUp(const ApiPlan& plan, CancelToken& token);

}  // namespace larkbox
