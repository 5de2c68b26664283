#include "tools/stand_in_answers/api_answers.h"

#include <algorithm>
#include <regex>

#include "tools/stand_in_answers/api_fixtures.h"

namespace larkbox::tools {
namespace {

constexpr char kContentType[] = "application/vnd.api+json";
constexpr int kRealLimit = 10;
constexpr std::int64_t kWindowSeconds = 60;

ApiAnswer answer(int status, std::string body) { return {status, std::move(body), {}}; }

ApiAnswer notFound(std::string_view detail) { return answer(404, errorBody("Not Found", detail)); }

// The routes, by the decoded path.
ApiAnswer route(const ApiRequest& request) {
  // Built once, on the first call. regex_match needs the whole path to fit and [^/]+ cannot cross
  // a slash, so no path fits two patterns and the order of the tests below is free.
  static const std::regex players(R"(/shards/([a-z0-9-]+)/players)");
  static const std::regex lifetime(R"(/shards/([a-z0-9-]+)/players/([^/]+)/seasons/lifetime)");
  static const std::regex seasons(R"(/shards/([a-z0-9-]+)/seasons)");
  static const std::regex ranked(R"(/shards/([a-z0-9-]+)/players/([^/]+)/seasons/([^/]+)/ranked)");
  static const std::regex matches(R"(/shards/([a-z0-9-]+)/matches/([^/]+))");
  std::smatch match;
  if (request.method != "GET") return notFound("no such endpoint");
  if (isStatusPath(request.path)) {
    return answer(200, R"({"data":{"type":"status","id":"pubg-api","attributes":)"
                       R"({"releasedAt":"2026-11-30T09:00:00Z","version":"v27.1.0"}}})");
  }
  if (std::regex_match(request.path, match, players)) {
    const std::string platform = match[1];
    // Tested before the platform, so this name gets 200 on other shards too.
    if (request.playerNames == kEmptyListName) return answer(200, playerListBody({}, platform));
    const ApiPlayer* player =
        platform == kPlayersPlatform ? findApiPlayerByName(request.playerNames) : nullptr;
    if (player == nullptr) return notFound("No Players Found Matching Criteria");
    return answer(200, playerListBody({player}, platform));
  }
  if (std::regex_match(request.path, match, lifetime)) {
    const std::string platform = match[1];
    const ApiPlayer* player =
        platform == kPlayersPlatform ? findApiPlayerById(match[2].str()) : nullptr;
    if (player == nullptr) return notFound("Player not found");
    return answer(200, lifetimeBody(*player, platform));
  }
  if (std::regex_match(request.path, match, seasons)) {
    return answer(200, seasonListBody(match[1].str()));
  }
  if (std::regex_match(request.path, match, ranked)) {
    const std::string platform = match[1];
    const ApiPlayer* player =
        platform == kPlayersPlatform ? findApiPlayerById(match[2].str()) : nullptr;
    // A known player without ranked records still gets 200, with no modes in it.
    if (player == nullptr || match[3].str() != kCurrentSeasonId) {
      return notFound("No ranked stats found");
    }
    return answer(200, rankedBody(*player, platform, match[3].str()));
  }
  if (std::regex_match(request.path, match, matches)) {
    const std::string platform = match[1];
    const ApiMatchOf found =
        platform == kPlayersPlatform ? findApiMatch(match[2].str()) : ApiMatchOf{};
    // The null test must come first: an unknown id or another platform leaves both pointers null.
    if (found.match == nullptr || !found.match->served) return notFound("Match not found");
    ApiAnswer reply = answer(200, matchBody(*found.match, *found.player, platform));
    reply.slow = found.player->slowMatches;
    return reply;
  }
  return notFound("no such endpoint");
}

}  // namespace

std::string playerNamesOf(std::string_view target) {
  const QueryItems query = queryItems(target);
  const std::string* names = queryValue(query, "filter[playerNames]");
  return names != nullptr ? *names : std::string();
}

void ApiRateWindow::setBudget(int requestsPerMinute, std::int64_t now) {
  budget_ = requestsPerMinute;
  windowStart_ = now;
  windowCount_ = 0;
}

// A window opens with the first request at least 60 seconds after the last one opened, not on the
// clock's minute. With a budget of 2, the third request makes windowCount_ 3, so exceeded is true
// and remaining is max(0, -1) = 0. Requests then refused for their key or Accept line have been
// counted too.
ApiRateWindow::Limits ApiRateWindow::count(std::int64_t now) {
  if (now - windowStart_ >= kWindowSeconds) {
    windowStart_ = now;
    windowCount_ = 0;
  }
  ++windowCount_;
  Limits limits;
  limits.limit = budget_ > 0 ? budget_ : kRealLimit;
  limits.exceeded = budget_ > 0 && windowCount_ > budget_;
  limits.remaining = budget_ > 0 ? std::max(0, budget_ - windowCount_) : kRealLimit;
  // A fixed reset changes only what is reported; the window still rolls over after kWindowSeconds.
  limits.reset = fixedReset_.value_or(windowStart_ + kWindowSeconds);
  return limits;
}

// The npos test must precede substr, which would throw on npos. The id is not checked, so
// "/shards/steam/matches/" counts as a match path and then gets 404 from route.
bool isMatchPath(std::string_view path) {
  constexpr std::string_view kShards = "/shards/";
  const std::size_t platformEnd = path.find('/', kShards.size());
  return path.starts_with(kShards) && platformEnd != std::string_view::npos &&
         path.substr(platformEnd).starts_with("/matches/");
}

bool isStatusPath(std::string_view path) { return path == "/status"; }

bool isKeylessPath(std::string_view path) { return isMatchPath(path) || isStatusPath(path); }

ApiAnswer answerApiRequest(const ApiRequest& request, std::string_view acceptedKey,
                           const std::optional<ApiRateWindow::Limits>& counted) {
  const std::string accept = request.header("Accept");
  const bool acceptable = accept.find(kContentType) != std::string::npos ||
                          accept.find("application/json") != std::string::npos;
  if (!counted) {
    // The match and status routes: no key, no budget, no rate-limit lines.
    if (!acceptable) {
      return answer(415, errorBody("Unsupported Media Type", "Accept application/vnd.api+json"));
    }
    return route(request);
  }
  const ApiRateWindow::Limits& limits = *counted;
  ApiAnswer reply;
  if (request.header("Authorization") != "Bearer " + std::string(acceptedKey)) {
    reply = answer(401, errorBody("Unauthorized", "API key invalid or missing"));
  } else if (!acceptable) {
    reply = answer(415, errorBody("Unsupported Media Type", "Accept application/vnd.api+json"));
  } else if (limits.exceeded || request.playerNames == kRateLimitedName) {
    // kRateLimitedName lands here with budget left too, so this answer may report remaining above
    // 0.
    reply = answer(429, errorBody("Too Many Requests", "rate limit exceeded"));
  } else {
    reply = route(request);
  }
  // Set after the branches, so that 401, 415 and 429 carry these lines as well.
  reply.headers = {{"X-RateLimit-Limit", std::to_string(limits.limit)},
                   {"X-RateLimit-Remaining", std::to_string(limits.remaining)},
                   {"X-RateLimit-Reset", std::to_string(limits.reset)}};
  return reply;
}

}  // namespace larkbox::tools
