// A stand-in for the game's official statistics API, on loopback only, for the tests
// and the demo. HTTPS with the build's throw-away certificate for 127.0.0.1 (the one
// tools/stats_service makes), JSON:API answers from api_fixtures.h.
//
//   GET /shards/<platform>/players?filter[playerNames]=<name>   player list; 404 for a
//       name it does not know, 429 for kRateLimitedName, an empty list for kEmptyListName
//   GET /shards/<platform>/players/<account id>/seasons/lifetime
//   GET /shards/<platform>/seasons                              one season current
//   GET /shards/<platform>/players/<account id>/seasons/<season>/ranked
//   GET /shards/<platform>/matches/<match id>                  a match the player
//       search lists; 404 for any other id (and for the one quiet_fox's list names
//       but that is not served); the slow-matches player's answers wait
//       slowMatchDelay first
//
// Each request is checked as the real API does: "Authorization: Bearer <key>" with the
// one key it accepts, else 401; an Accept line naming application/vnd.api+json (or
// application/json), else 415; then the request budget, else 429. Every answer carries
// X-RateLimit-Limit, X-RateLimit-Remaining and X-RateLimit-Reset (a Unix time). The
// match route is the API's exception: it needs no key (one sent is not looked at), is
// not counted against the budget and carries no rate-limit headers; the Accept check
// holds for it too.
//
// An answer is gzipped (Content-Encoding: gzip) when the request's Accept-Encoding
// names gzip, as the API does. Every answer can be held back by answerDelay, for
// measures of a long link.
//
// Every request is recorded with its headers before it is answered, so a test sees
// what crossed the wire.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace larkbox::tools {

struct PubgApiServiceOptions {
  std::string certFile;
  std::string keyFile;
  int port = 0;  // 0: any free port
  std::string acceptedKey = "larkbox-demo-key";
  // Requests answered per minute before 429; 0 means no budget.
  int requestsPerMinute = 0;
  // Every answer waits this long first (0: none).
  std::chrono::milliseconds answerDelay{0};
  // Each match answer of kSlowMatchesName's matches waits this long first.
  std::chrono::milliseconds slowMatchDelay{1000};

  // The certificate and key this build generated.
  static PubgApiServiceOptions forBuild();
};

struct ApiRequest {
  std::string method;
  std::string target;  // as it arrived, query included
  std::string path;    // decoded
  std::vector<std::pair<std::string, std::string>> headers;
  std::string header(const std::string& name) const;  // first match, ignoring case
  std::string playerNames;  // decoded filter[playerNames] (UTF-8), empty when absent
};

class PubgApiService final {
 public:
  explicit PubgApiService(PubgApiServiceOptions options);
  ~PubgApiService();
  PubgApiService(const PubgApiService&) = delete;
  PubgApiService& operator=(const PubgApiService&) = delete;

  // Binds 127.0.0.1 and serves on a thread of its own. False when the port is taken or
  // the certificate cannot be loaded.
  bool start();
  // Stops serving; safe to call twice.
  void stop();

  int port() const { return port_; }
  // "127.0.0.1:<port>", the form of the program's host constants.
  std::string host() const;

  std::vector<ApiRequest> requests() const;
  void clearRequests();

  void setAcceptedKey(std::string key);
  // 0: no budget. Starts a fresh minute.
  void setRequestBudget(int requestsPerMinute);
  // A fixed X-RateLimit-Reset for every answer; nothing: the end of the current minute.
  void setRateLimitReset(std::optional<std::int64_t> unixSeconds);
  void setAnswerDelay(std::chrono::milliseconds delay);
  void setSlowMatchDelay(std::chrono::milliseconds delay);

 private:
  struct Server;
  struct Limits {
    std::int64_t limit = 10;
    std::int64_t remaining = 10;
    std::int64_t reset = 0;
    bool exceeded = false;
  };

  void record(ApiRequest request);
  Limits countRequest();
  // The delay before an answer of this kind (the slow player's matches add theirs).
  std::chrono::milliseconds delayBefore(bool slowMatch) const;
  void screenRequests();
  void routePlayers();
  void routeSeasons();
  void routeMatches();

  PubgApiServiceOptions options_;
  std::unique_ptr<Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::vector<ApiRequest> requests_;
  std::int64_t windowStart_ = 0;
  int windowCount_ = 0;
  std::optional<std::int64_t> fixedReset_;
};

}  // namespace larkbox::tools
