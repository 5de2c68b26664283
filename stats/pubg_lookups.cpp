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
#include "stats/pubg_figures.h"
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

std::string accountKey(const Text& platform, const Text& name) {
  return "account " + platform.str() + " " + name.str();
}

// What a look-up starts from: what the session already holds, read on the window's
// thread. The worker gets a copy and never touches the session.
struct ApiPlan final {
  PubgApiAccess access;
  ApiPage page = ApiPage::Overview;
  Text name;
  std::optional<std::string> accountId;
  std::optional<AnswerCache::Entry> lifetime;
  std::optional<std::string> seasonId;  // "" for "no season is current"
  std::optional<std::string> ranked;    // "" for "no ranked record"
};

// What the worker brings back: the outcome, the figures, and what it fetched, for the
// session to keep (also after a failure, so a retry asks only for the rest).
struct ApiResult final {
  ApiOutcome outcome = ApiOutcome::Answered;
  std::optional<std::int64_t> rateLimitReset;
  std::optional<std::string> fetchedAccountId;
  std::vector<std::pair<std::string, std::string>> fetchedAnswers;  // path, body
  std::optional<std::string> fetchedSeasonId;
  std::optional<AnswerCache::Clock::time_point> lifetimeStored;  // cached lifetime only
  ApiOverviewFigures overview;
  Figures<kSquadFigures.size()> squad;
};

// The worker's exchanges, one step at a time. Each step gives its body, or nothing
// when the look-up ends there (result.outcome then says why).
class ApiSteps final {
 public:
  ApiSteps(const ApiPlan& plan, CancelToken& token, ApiResult& result)
      : plan_(plan), token_(token), result_(result) {}

  std::optional<std::string> accountId() {
    if (plan_.accountId) return plan_.accountId;
    const std::optional<std::string> players =
        fetch(playerSearchPath(plan_.access.platform, plan_.name), ApiAnswerKind::PlayerSearch,
              KeepAnswer::No);
    if (!players) return std::nullopt;
    std::string id = firstPlayerId(*players);
    if (id.empty()) return fail(ApiOutcome::NotFound);
    result_.fetchedAccountId = id;
    return id;
  }

  std::optional<std::string> lifetime(const std::string& accountId) {
    if (plan_.lifetime) {
      result_.lifetimeStored = plan_.lifetime->stored;
      return plan_.lifetime->value;
    }
    return fetch(lifetimePath(plan_.access.platform, accountId), ApiAnswerKind::Lifetime,
                 KeepAnswer::Yes);
  }

  std::optional<std::string> seasonId() {
    if (plan_.seasonId) return plan_.seasonId;
    const std::optional<std::string> seasons =
        fetch(seasonsPath(plan_.access.platform), ApiAnswerKind::SeasonList, KeepAnswer::No);
    if (!seasons) return std::nullopt;
    std::string current = currentSeasonId(*seasons, &token_);
    // A list read only in part says nothing about the season; the next look-up asks again.
    if (token_.cancelled()) return fail(ApiOutcome::Unreachable);
    result_.fetchedSeasonId = std::move(current);
    return result_.fetchedSeasonId;
  }

  // "" when no season is current or the player has no ranked record in it.
  std::optional<std::string> ranked(const std::string& accountId, const std::string& seasonId) {
    if (seasonId.empty()) return std::string();
    if (plan_.ranked) return plan_.ranked;
    const std::string path = rankedPath(plan_.access.platform, accountId, seasonId);
    ApiAnswer answer = askPubgApi(plan_.access, path, ApiAnswerKind::Ranked, &token_);
    if (answer.outcome == ApiOutcome::NotFound) answer = ApiAnswer{ApiOutcome::Answered, "", {}};
    return keep(std::move(answer), path, KeepAnswer::Yes);
  }

 private:
  enum class KeepAnswer { No, Yes };

  std::optional<std::string> fetch(const std::string& path, ApiAnswerKind kind, KeepAnswer kept) {
    return keep(askPubgApi(plan_.access, path, kind, &token_), path, kept);
  }

  std::optional<std::string> keep(ApiAnswer answer, const std::string& path, KeepAnswer kept) {
    if (answer.outcome != ApiOutcome::Answered) {
      result_.rateLimitReset = answer.rateLimitReset;
      return fail(answer.outcome);
    }
    if (kept == KeepAnswer::Yes) result_.fetchedAnswers.emplace_back(path, answer.body);
    return std::move(answer.body);
  }

  std::nullopt_t fail(ApiOutcome outcome) {
    result_.outcome = outcome;
    return std::nullopt;
  }

  const ApiPlan& plan_;
  CancelToken& token_;
  ApiResult& result_;
};

ApiResult runApiLookUp(const ApiPlan& plan, CancelToken& token) {
  ApiResult result;
  ApiSteps steps(plan, token, result);
  const std::optional<std::string> accountId = steps.accountId();
  if (!accountId) return result;
  const std::optional<std::string> lifetime = steps.lifetime(*accountId);
  if (!lifetime) return result;
  // A cancelled look-up's result is never shown: its answers are not read.
  if (token.cancelled()) return result;
  if (plan.page == ApiPage::Squad) {
    result.squad = squadFigures(*lifetime);
    return result;
  }
  const std::optional<std::string> season = steps.seasonId();
  if (!season) return result;
  const std::optional<std::string> ranked = steps.ranked(*accountId, *season);
  if (!ranked || token.cancelled()) return result;
  result.overview = overviewFigures(*lifetime, *ranked);
  return result;
}

ApiPlan planFor(LookUpSession& session, ApiPage page, PubgApiAccess access, const Text& name) {
  const AnswerCache::Clock::time_point now = session.clock();
  ApiPlan plan;
  plan.page = page;
  plan.name = name;
  if (const auto account = session.apiAnswers.find(accountKey(access.platform, name), now)) {
    plan.accountId = account->value;
    plan.lifetime = session.apiAnswers.find(lifetimePath(access.platform, account->value), now);
  }
  if (const auto season = session.currentSeasons.find(access.platform.str());
      season != session.currentSeasons.end()) {
    plan.seasonId = season->second;
    if (plan.accountId && !season->second.empty()) {
      if (const auto ranked = session.apiAnswers.find(
              rankedPath(access.platform, *plan.accountId, season->second), now)) {
        plan.ranked = ranked->value;
      }
    }
  }
  plan.access = std::move(access);
  return plan;
}

void keepFetched(LookUpSession& session, const ApiPlan& plan, ApiResult& result) {
  const AnswerCache::Clock::time_point now = session.clock();
  if (result.fetchedAccountId) {
    session.apiAnswers.store(accountKey(plan.access.platform, plan.name), *result.fetchedAccountId,
                             now);
  }
  for (auto& [path, body] : result.fetchedAnswers)
    session.apiAnswers.store(path, std::move(body), now);
  if (result.fetchedSeasonId)
    session.currentSeasons[plan.access.platform.str()] = *result.fetchedSeasonId;
}

// "2026-12-16 21:14:03" in the local time zone. Only the window's thread calls it.
Text localTimeText(AnswerCache::Clock::time_point when) {
  const std::time_t seconds = AnswerCache::Clock::to_time_t(when);
  const std::tm* local = std::localtime(&seconds);
  char buffer[32];
  if (local == nullptr || std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", local) == 0) {
    return kNoFigure;
  }
  return Text(buffer);
}

std::int64_t secondsToWait(const LookUpSession& session, const std::optional<std::int64_t>& reset) {
  if (!reset) return kRateWindowSeconds;
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(session.clock().time_since_epoch()).count();
  // A reset far in the past or future must not overflow the subtraction.
  if (*reset <= now) return 1;
  if (*reset - kLongestWaitSeconds >= now) return kLongestWaitSeconds;
  return *reset - now;
}

void showApiResult(LookUpContext& context, const ApiPlan& plan, const ApiResult& result) {
  const ApiPage page = plan.page;
  switch (result.outcome) {
    case ApiOutcome::Answered:
      if (page == ApiPage::Overview) {
        Figures<kOverviewFigures.size()> figures;
        std::copy(result.overview.begin(), result.overview.end(), figures.begin());
        figures.back() = localTimeText(result.lifetimeStored.value_or(context.session.clock()));
        writeFigures(context.window, kOverviewFigures, figures);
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
        PubgApiAccess access = plan.access;
        access.apiKey = *key;
        lookUpOnPubgApi(context, page, plan.name, access);
      }
      return;
    case ApiOutcome::RateLimited:
      inform(context, "查询太频繁，请" +
                          std::to_string(secondsToWait(context.session, result.rateLimitReset)) +
                          "秒后再试");
      return;
    case ApiOutcome::Unreachable:
      inform(context, "无法连接到数据服务");
      return;
  }
}

}  // namespace

bool isPlaceholderHost(const Text& host) {
  std::string name = asciiLowered(host.view().substr(0, host.view().find(':')));
  while (!name.empty() && name.back() == '.') name.pop_back();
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
  return api(*key);
}

void lookUpOnPubgApi(LookUpContext& context, ApiPage page, const Text& name,
                     const PubgApiAccess& access) {
  if (name.empty()) {
    inform(context, "没有找到这个玩家（名字区分大小写）");
    return;
  }
  auto plan = std::make_shared<const ApiPlan>(planFor(context.session, page, access, name));
  context.runner.run<ApiResult>(
      Claim::Figures, ShowsBusy::Yes,
      [plan](CancelToken& token) { return runApiLookUp(*plan, token); },
      [&context = context, plan](ApiResult& result) {
        keepFetched(context.session, *plan, result);
        showApiResult(context, *plan, result);
      });
}

}  // namespace larkbox
