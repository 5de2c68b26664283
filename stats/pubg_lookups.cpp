/*
 * Carries an official API look-up from the click to the labels. chooseLookUpSource settles the key
 * and platform; lookUpOnPubgApi gathers what the session already holds into an ApiPlan, checks the
 * request budget and hands the plan to a worker. The worker is given only the plan and its token.
 * Its ApiResult then goes to keepFetched, which updates the session, and to showApiResult, which
 * writes figures or a message and may start the next look-up.
 */
#include "stats/pubg_lookups.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "settings/user_settings.h"
#include "stats/figure_rows.h"
#include "stats/match_band.h"
#include "stats/pubg_figures.h"
#include "stats/recent_matches.h"
#include "text/ascii.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

// The rate limit's window: the wait named when a 429 answer gives no reset time.
constexpr std::int64_t kRateWindowSeconds = 60;
// The longest wait the rate-limit message names. The limit's window is a minute; a
// reset time further off is not the API's, and must not become a wait of centuries.
constexpr std::int64_t kLongestWaitSeconds = 3600;

Text message(std::string_view utf8) { return utf8ToGbk(utf8); }

void inform(LookUpContext& context, std::string_view utf8) {
  context.window.showMessage(message(utf8), MessageKind::Information);
}

// The match ids kept under one key, a line each (ids hold no line breaks).
std::string joinedLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}
// The reverse of joinedLines: "a\nb\n" gives "a" and "b", and an empty string gives no entries.
// Text after the last line break would be dropped, so each id has to end with one.
std::vector<std::string> splitLines(const std::string& joined) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end = 0; (end = joined.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(joined.substr(start, end - start));
  }
  return lines;
}

// Shares session.apiAnswers with whole answers, which are looked up by their request path. Those
// paths begin with "/", so a key that begins with a word cannot collide with them.
std::string accountKey(const Text& platform, const Text& name) {
  return "account " + platform.str() + " " + name.str();
}

std::string matchesKey(const Text& platform, const Text& name) {
  return "matches " + platform.str() + " " + name.str();
}

std::int64_t unixSeconds(AnswerCache::Clock::time_point when) {
  return std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
}

ApiPlan planFor(LookUpContext& context, ApiPage page, PubgApiAccess access, const Text& name) {
  LookUpSession& session = context.session;
  // One reading of the clock serves the whole plan, so the account id and the answers that depend
  // on it are all judged at the same moment.
  const AnswerCache::Clock::time_point now = session.clock();
  ApiPlan plan;
  plan.page = page;
  plan.name = name;
  plan.now = unixSeconds(now);
  plan.dataFolder = dataFolderFor(context.constants);
  const auto account = session.apiAnswers.find(accountKey(access.platform, name), now);
  const auto matches = session.apiAnswers.find(matchesKey(access.platform, name), now);
  // keepFetched stores the account id and the match ids together, and they are used together or
  // not at all. If either is gone, the plan names no account, and neither lifetime nor ranked
  // answers are looked for, since their paths contain the account id.
  if (account && matches) {
    plan.accountId = account->value;
    plan.matchIds = splitLines(matches->value);
    plan.lifetime = session.apiAnswers.find(lifetimePath(access.platform, account->value), now);
  }
  // The file is a few lines; it is read once a run, and written by the look-ups' workers.
  if (!session.seasons) session.seasons = SeasonCache::read(plan.dataFolder);
  plan.seasons = *session.seasons;
  plan.seasonId = session.seasons->currentSeason(access.platform.view(), plan.now);
  // The season id can be present but empty. That cannot form a ranked path, so no ranked answer is
  // looked for then.
  if (plan.accountId && plan.seasonId && !plan.seasonId->empty()) {
    if (const auto ranked = session.apiAnswers.find(
            rankedPath(access.platform, *plan.accountId, *plan.seasonId), now)) {
      plan.ranked = ranked->value;
    }
  }
  // Moved only now, because the look-ups above still read access.platform.
  plan.access = std::move(access);
  return plan;
}

// Runs for every outcome, so whatever arrived before a later request failed is kept for the next
// try. The bodies in fetchedAnswers are moved out, so nothing may read them from the result
// afterwards.
void keepFetched(LookUpSession& session, const ApiPlan& plan, ApiResult& result) {
  // Read anew instead of taken from the plan, whose time is that of the click: the answers are
  // stored with the time at which they came back.
  const AnswerCache::Clock::time_point now = session.clock();
  if (result.fetchedAccountId) {
    session.apiAnswers.store(accountKey(plan.access.platform, plan.name), *result.fetchedAccountId,
                             now);
    session.apiAnswers.store(matchesKey(plan.access.platform, plan.name),
                             joinedLines(result.fetchedMatchIds), now);
  }
  for (auto& [path, body] : result.fetchedAnswers)
    session.apiAnswers.store(path, std::move(body), now);
  if (result.fetchedSeasonId && session.seasons) {
    session.seasons->store(plan.access.platform.view(), *result.fetchedSeasonId, plan.now);
  }
  session.rateBudget.takeNewer(result.budget);
}

// "2026-12-16 21:14:03" in the local time zone. Only the window's thread calls it.
Text localTimeText(AnswerCache::Clock::time_point when) {
  const std::time_t seconds = AnswerCache::Clock::to_time_t(when);
  const std::tm* local = std::localtime(&seconds);
  char buffer[32];
  // strftime returns 0 when the text does not fit; the 19 characters and the null do fit.
  if (local == nullptr || std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", local) == 0) {
    return kNoFigure;
  }
  return Text(buffer);
}

// With now at 1000, a reset at 1045 gives 45 seconds, one at 900 gives 1 and one at 9000 gives
// 3600.
std::int64_t secondsToWait(const LookUpSession& session, const std::optional<std::int64_t>& reset) {
  if (!reset) return kRateWindowSeconds;
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(session.clock().time_since_epoch()).count();
  // A reset far in the past or future must not overflow the subtraction.
  if (*reset <= now) return 1;
  // The constant is taken from the reset, not now from the reset. The reset is already known to
  // lie after now, so this subtraction stays in range, and the plain difference below is reached
  // only when it is under an hour.
  if (*reset - kLongestWaitSeconds >= now) return kLongestWaitSeconds;
  return *reset - now;
}

void informRateLimited(LookUpContext& context, const std::optional<std::int64_t>& reset) {
  inform(context,
         "查询太频繁，请" + std::to_string(secondsToWait(context.session, reset)) + "秒后再试");
}

void showApiResult(LookUpContext& context, const ApiPlan& plan, const ApiResult& result) {
  const ApiPage page = plan.page;
  switch (result.outcome) {
    case ApiOutcome::Answered:
      if (page == ApiPage::Overview) {
        Figures<kOverviewFigures.size()> figures;
        // Fills every slot but the last, which is left for the update time.
        std::copy(result.overview.begin(), result.overview.end(), figures.begin());
        // The time belongs to the lifetime answer, so figures shown from a kept answer carry the
        // time it was stored, not that of the click.
        figures.back() = localTimeText(result.lifetimeStored.value_or(context.session.clock()));
        writeFigures(context.window, kOverviewFigures, figures);
        context.window.setCaption(ControlId::CurrentRank, result.currentRank);
        // The list fills in when its matches arrive; until then the band is empty.
        clearMatchBand(context.window);
        lookUpRecentMatches(context, plan.access, result.accountId, result.matchIds);
      } else {
        writeFigures(context.window, kSquadFigures, result.squad);
      }
      return;
    case ApiOutcome::NotFound:
      inform(context, "没有找到这个玩家（名字区分大小写）");
      return;
    case ApiOutcome::KeyRefused:
      inform(context, "API密钥无效，请重新输入");
      if (const std::optional<Text> key = askForApiKey(context)) {
        // The plan is const and shared, so the new key goes into a copy. The repeated look-up
        // builds a fresh plan and can use what keepFetched has just stored. Another refusal leads
        // back here, until the outcome is a different one or the user cancels.
        PubgApiAccess access = plan.access;
        access.apiKey = *key;
        lookUpOnPubgApi(context, page, plan.name, access);
      }
      return;
    case ApiOutcome::RateLimited:
      informRateLimited(context, result.rateLimitReset);
      return;
    case ApiOutcome::Unreachable:
      inform(context, "无法连接到数据服务");
      return;
  }
}

}  // namespace

bool isPlaceholderHost(const Text& host) {
  // Drops the port, and the loop below drops trailing dots, so "Stats.Invalid.:443" is compared as
  // "stats.invalid". Without a colon, find gives npos and the whole host is taken.
  std::string name = asciiLowered(host.view().substr(0, host.view().find(':')));
  while (!name.empty() && name.back() == '.') name.pop_back();
  // The leading dot keeps a name like "myinvalid" from matching; the bare "invalid" is compared
  // without it.
  constexpr std::string_view kReserved = ".invalid";
  return name.empty() || name == kReserved.substr(1) ||
         (name.size() > kReserved.size() && name.ends_with(kReserved));
}

std::optional<Text> askForApiKey(LookUpContext& context) {
  while (true) {
    const std::optional<Text> entered = context.window.askForSecret(
        message("请输入PUBG官方API密钥（可在 developer.pubg.com 免费申请）"));
    if (!entered) return std::nullopt;
    const Text key = usableApiKey(*entered);
    if (key.empty()) {
      inform(context, "API密钥无效，请重新输入");
      continue;
    }
    // From now on chooseLookUpSource prefers this key to the one in the settings file. It has only
    // passed usableApiKey here; whether the API accepts it shows in the next look-up.
    context.session.enteredApiKey = key;
    // The key also works for this run when the file cannot be written.
    storePubgApiKey(settingsFolderFor(context.constants), key);
    return key;
  }
}

std::optional<SourceChoice> chooseLookUpSource(LookUpContext& context) {
  const PubgSettings settings = readPubgSettings(settingsFolderFor(context.constants));
  const auto api = [&context, &settings](const Text& key) {
    return SourceChoice{LookUpSource::OfficialApi,
                        PubgApiAccess{context.constants.pubgApiHost, key, settings.platform}};
  };
  if (!context.session.enteredApiKey.empty()) return api(context.session.enteredApiKey);
  if (!settings.apiKey.empty()) return api(settings.apiKey);
  if (!isPlaceholderHost(context.constants.statsServiceHost)) {
    return SourceChoice{LookUpSource::StatisticsService, {}};
  }
  const std::optional<Text> key = askForApiKey(context);
  if (!key) return std::nullopt;
  // The key is handed over directly, because settings was read before the dialog and does not hold
  // it.
  return api(*key);
}

void lookUpOnPubgApi(LookUpContext& context, ApiPage page, const Text& name,
                     const PubgApiAccess& access) {
  if (name.empty()) {
    inform(context, "没有找到这个玩家（名字区分大小写）");
    return;
  }
  // Both callbacks below hold the plan, so it lives until the later one is done. It is const
  // because the worker and the window's thread both read it.
  auto plan = std::make_shared<const ApiPlan>(planFor(context, page, access, name));
  // A request the API would refuse is not sent: the budget's minute has to end first.
  if (const std::optional<std::int64_t> reset =
          context.session.rateBudget.spentUntil(rateLimitedRequests(*plan), plan->now)) {
    informRateLimited(context, reset);
    return;
  }
  // The overview's look-up also replaces the list of an older one.
  const Claim claims = page == ApiPage::Overview ? Claim::Figures | Claim::Matches : Claim::Figures;
  // The second callback captures context by reference, so context has to outlive the look-up. The
  // worker's callback leaves it out on purpose and must not reach the window or the session.
  context.runner.run<ApiResult>(
      claims, ShowsBusy::Yes, [plan](CancelToken& token) { return runApiLookUp(*plan, token); },
      [&context = context, plan](ApiResult& result) {
        // Has to come before showApiResult, which can start another look-up at once; that one's
        // plan is built from the session's kept answers and budget.
        keepFetched(context.session, *plan, result);
        showApiResult(context, *plan, result);
      });
}

}  // namespace larkbox
