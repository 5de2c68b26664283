#include "stats/api_lookup.h"

#include <functional>

#include "stats/api_document.h"
#include "stats/match_list.h"
#include "stats/ranked_tier.h"
#include "stats/side_by_side.h"

namespace larkbox {
namespace {

bool needsSeasonList(const ApiPlan& plan) {
  return plan.page == ApiPage::Overview && !plan.seasonId;
}

// One request of a round: its answer, kept until the round is over.
struct Exchange final {
  std::string path;
  ApiAnswerKind kind = ApiAnswerKind::PlayerSearch;
  ApiAnswer answer;
  // Whether its answer counts for the look-up (the status does not).
  bool counts = true;
};

// Whether the look-up's second round sends two requests side by side with one round
// before it that sends one (the season list known): the second request would then wait
// for a new connection's set-up, two round trips over a long line, after the search.
bool secondRoundNeedsASecondConnection(const ApiPlan& plan) {
  return !plan.accountId && !needsSeasonList(plan) && plan.page == ApiPage::Overview &&
         !plan.lifetime && !plan.ranked && plan.seasonId && !plan.seasonId->empty();
}

// The exchanges of one look-up, in rounds of requests side by side.
class ApiExchanges final {
 public:
  ApiExchanges(const ApiPlan& plan, CancelToken& token, ApiResult& result)
      : plan_(plan), token_(token), result_(result) {}

  // Sends the round's requests side by side; then, in the round's order, the first
  // failure decides the look-up's outcome. False when the look-up ends here.
  bool round(std::vector<Exchange*> exchanges) {
    std::vector<std::function<void()>> tasks;
    for (Exchange* exchange : exchanges) {
      tasks.emplace_back([this, exchange] {
        exchange->answer = askPubgApi(plan_.access, exchange->path, exchange->kind, &token_);
      });
    }
    runSideBySide(tasks, tasks.size());
    bool answered = true;
    for (Exchange* exchange : exchanges) {
      if (!exchange->counts) continue;
      ApiAnswer& answer = exchange->answer;
      result_.budget.note(answer);
      // No ranked record in this season: the ranked figures are empty.
      if (exchange->kind == ApiAnswerKind::Ranked && answer.outcome == ApiOutcome::NotFound) {
        answer = ApiAnswer{ApiOutcome::Answered, "", {}, {}};
      }
      if (answered && answer.outcome != ApiOutcome::Answered) {
        result_.outcome = answer.outcome;
        result_.rateLimitReset = answer.rateLimitReset;
        answered = false;
      }
    }
    return answered && !token_.cancelled();
  }

  void keep(const Exchange& exchange) {
    result_.fetchedAnswers.emplace_back(exchange.path, exchange.answer.body);
  }

 private:
  const ApiPlan& plan_;
  CancelToken& token_;
  ApiResult& result_;
};

}  // namespace

int rateLimitedRequests(const ApiPlan& plan) {
  int requests = (plan.accountId ? 0 : 1) + (plan.lifetime ? 0 : 1);
  if (plan.page == ApiPage::Overview) {
    requests += needsSeasonList(plan) ? 1 : 0;
    // A season known to be none needs no ranked record.
    if (!plan.ranked && !(plan.seasonId && plan.seasonId->empty())) ++requests;
  }
  return requests;
}

ApiResult runApiLookUp(const ApiPlan& plan, CancelToken& token) {
  ApiResult result;
  ApiExchanges exchanges(plan, token, result);
  const Text& platform = plan.access.platform;

  // 1: the account (and its matches) and the season.
  Exchange players{playerSearchPath(platform, plan.name), ApiAnswerKind::PlayerSearch, {}};
  Exchange seasons{seasonsPath(platform), ApiAnswerKind::SeasonList, {}};
  // The API's status beside a lone search, when no second connection is kept: it needs
  // no key, costs nothing of the key's budget, and leaves its connection ready for the
  // second round.
  Exchange status{statusPath(), ApiAnswerKind::Status, {}, false};
  std::vector<Exchange*> first;
  if (!plan.accountId) first.push_back(&players);
  if (needsSeasonList(plan)) first.push_back(&seasons);
  if (secondRoundNeedsASecondConnection(plan) && idleApiConnections(plan.access) < 2) {
    first.push_back(&status);
  }
  const bool firstAnswered = exchanges.round(first);
  if (needsSeasonList(plan) && seasons.answer.outcome == ApiOutcome::Answered &&
      !token.cancelled()) {
    std::string current = currentSeasonId(seasons.answer.body, &token);
    // A list read only in part says nothing about the season; the next look-up asks again.
    if (!token.cancelled()) {
      SeasonCache kept = plan.seasons;
      kept.store(platform.view(), current, plan.now);
      kept.write(plan.dataFolder);
      result.fetchedSeasonId = std::move(current);
    }
  }
  if (!firstAnswered) return result;
  std::string accountId = plan.accountId.value_or("");
  std::vector<std::string> matchIds = plan.matchIds;
  if (!plan.accountId) {
    accountId = firstPlayerId(players.answer.body);
    if (accountId.empty()) {
      result.outcome = ApiOutcome::NotFound;
      return result;
    }
    matchIds = recentMatchIds(players.answer.body, kListedMatches, &token);
    result.fetchedAccountId = accountId;
    result.fetchedMatchIds = matchIds;
  }
  const std::string seasonId = plan.seasonId ? *plan.seasonId : result.fetchedSeasonId.value_or("");

  // 2: the records of that account.
  Exchange lifetime{lifetimePath(platform, accountId), ApiAnswerKind::Lifetime, {}};
  Exchange ranked{seasonId.empty() ? std::string() : rankedPath(platform, accountId, seasonId),
                  ApiAnswerKind::Ranked,
                  {}};
  std::vector<Exchange*> second;
  if (plan.lifetime) {
    lifetime.answer.outcome = ApiOutcome::Answered;
    lifetime.answer.body = plan.lifetime->value;
    result.lifetimeStored = plan.lifetime->stored;
  } else {
    second.push_back(&lifetime);
  }
  const bool wantsRanked = plan.page == ApiPage::Overview && !seasonId.empty();
  if (wantsRanked && plan.ranked) {
    ranked.answer.outcome = ApiOutcome::Answered;
    ranked.answer.body = *plan.ranked;
  } else if (wantsRanked) {
    second.push_back(&ranked);
  }
  if (!exchanges.round(second)) return result;
  for (const Exchange* fetched : second) exchanges.keep(*fetched);

  // A cancelled look-up's result is never shown: its answers are not read.
  if (token.cancelled()) return result;
  if (plan.page == ApiPage::Squad) {
    result.squad = squadFigures(lifetime.answer.body);
    return result;
  }
  // The ranked answer gives both the best and the current rank: read once.
  ApiDocument rankedAnswer(ranked.answer.body);
  result.overview = overviewFigures(lifetime.answer.body, rankedAnswer);
  result.currentRank = currentRankText(rankedAnswer);
  result.accountId = std::move(accountId);
  result.matchIds = std::move(matchIds);
  return result;
}

}  // namespace larkbox
