// What the stand-in of the official statistics API answers, without a server:
//
//   GET /shards/<platform>/players?filter[playerNames]=<name>   player list; 404 for a
//       name it does not know, 429 for kRateLimitedName, an empty list for kEmptyListName
//   GET /shards/<platform>/players/<account id>/seasons/lifetime
//   GET /shards/<platform>/seasons                              one season current
//   GET /shards/<platform>/players/<account id>/seasons/<season>/ranked
//
// Each request is checked as the real API does: "Authorization: Bearer <key>" with the
// one key it accepts, else 401; an Accept line naming application/vnd.api+json (or
// application/json), else 415; then the request budget, else 429. Every answer carries
// X-RateLimit-Limit, X-RateLimit-Remaining and X-RateLimit-Reset (a Unix time). The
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
};

// The answer to a request, as the header comment says, with the key the stand-in
// accepts and the limits its rate window counted for it.
ApiAnswer answerApiRequest(const ApiRequest& request, std::string_view acceptedKey,
                           const ApiRateWindow::Limits& limits);

}  // namespace larkbox::tools
