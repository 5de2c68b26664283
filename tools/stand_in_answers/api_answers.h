// What the stand-in of the official statistics API answers, without a server:
//
//   GET /shards/<platform>/players?filter[playerNames]=<name>   player list; 404 for a
//       name it does not know, 429 for kRateLimitedName, an empty list for kEmptyListName
//   GET /shards/<platform>/players/<account id>/seasons/lifetime
//   GET /shards/<platform>/seasons                              one season current
//   GET /shards/<platform>/players/<account id>/seasons/<season>/ranked
//   GET /shards/<platform>/matches/<match id>                  a match the player
//       search lists; 404 for any other id (and for the one quiet_fox's list names
//       but that is not served)
//
// Each request is checked as the real API does: "Authorization: Bearer <key>" with the
// one key it accepts, else 401; an Accept line naming application/vnd.api+json (or
// application/json), else 415; then the request budget, else 429. Every answer carries
// X-RateLimit-Limit, X-RateLimit-Remaining and X-RateLimit-Reset (a Unix time). The
// match route is the API's exception: it needs no key (one sent is not looked at), is
// not counted against the budget and carries no rate-limit lines; the Accept check
// holds for it too. The
// service (tools/pubg_api_service) and the tests' in-process stand-in answer with this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/stand_in_answers/query_text.h"

namespace larkbox::tools {

struct ApiRequest {
  std::string method;
  std::string target;  // as it arrived, query included
  std::string path;    // decoded
  HeaderItems headers;
  std::string header(const std::string& name) const { return headerItem(headers, name); }
  std::string playerNames;  // decoded filter[playerNames] (UTF-8), empty when absent
};

// The decoded filter[playerNames] of a target; empty when absent.
std::string playerNamesOf(std::string_view target);

// A minute of requests: a budget per minute (0: none), and a reset time the answers
// name (nothing: the end of the current minute).
class ApiRateWindow final {
 public:
  struct Limits {
    std::int64_t limit = 10;
    std::int64_t remaining = 10;
    std::int64_t reset = 0;
    bool exceeded = false;
  };
  // 0: no budget. Starts a fresh minute.
  void setBudget(int requestsPerMinute, std::int64_t now);
  void setFixedReset(std::optional<std::int64_t> unixSeconds) { fixedReset_ = unixSeconds; }
  // One request more at now (Unix seconds), and what the rate-limit lines say.
  Limits count(std::int64_t now);

 private:
  int budget_ = 0;
  std::int64_t windowStart_ = 0;
  int windowCount_ = 0;
  std::optional<std::int64_t> fixedReset_;
};

struct ApiAnswer {
  int status = 200;
  std::string body;  // a JSON:API document, application/vnd.api+json
  HeaderItems headers;
  // A match of the slow-matches player: a server holds it back its slow-match delay.
  bool slow = false;
};

// "/shards/<platform>/matches/<id>": the route that is not counted (no limits).
bool isMatchPath(std::string_view path);
// The API's "/status": no key, no budget, as a match.
bool isStatusPath(std::string_view path);
// The routes that need no key and count nothing against the budget.
bool isKeylessPath(std::string_view path);

// The answer to a request, as the header comment says, with the key the stand-in
// accepts and the limits its rate window counted for it (nothing for the match route).
ApiAnswer answerApiRequest(const ApiRequest& request, std::string_view acceptedKey,
                           const std::optional<ApiRateWindow::Limits>& counted);

}  // namespace larkbox::tools
