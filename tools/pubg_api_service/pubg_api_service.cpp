#include "tools/pubg_api_service/pubg_api_service.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "tools/gzip_encode.h"
#include "tools/pubg_api_service/api_fixtures.h"

namespace larkbox::tools {
namespace {

constexpr char kLoopback[] = "127.0.0.1";
constexpr char kContentType[] = "application/vnd.api+json";
constexpr int kRealLimit = 10;
constexpr std::int64_t kWindowSeconds = 60;

std::int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The value of filter[playerNames] (the brackets may arrive escaped), decoded.
std::string playerNamesOf(const std::string& target) {
  const std::size_t mark = target.find('?');
  if (mark == std::string::npos) return {};
  std::string query = target.substr(mark + 1);
  std::size_t start = 0;
  while (start <= query.size()) {
    const std::size_t end = std::min(query.find('&', start), query.size());
    const std::string item = query.substr(start, end - start);
    const std::size_t equals = item.find('=');
    if (httplib::detail::decode_url(item.substr(0, equals), false) == "filter[playerNames]" &&
        equals != std::string::npos) {
      return httplib::detail::decode_url(item.substr(equals + 1), false);
    }
    start = end + 1;
  }
  return {};
}

std::string trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// Whether an Accept-Encoding value names gzip with a weight above 0 ("gzip, br",
// "GZIP;q=0.5"; not "gzip;q=0", "x-gzip" or "*").
bool acceptsGzip(const std::string& acceptEncoding) {
  std::size_t start = 0;
  while (start <= acceptEncoding.size()) {
    const std::size_t end = std::min(acceptEncoding.find(',', start), acceptEncoding.size());
    const std::string item = acceptEncoding.substr(start, end - start);
    start = end + 1;
    const std::size_t semicolon = item.find(';');
    if (!sameIgnoringCase(trimmed(item.substr(0, semicolon)), "gzip")) continue;
    if (semicolon == std::string::npos) return true;
    const std::string weight = trimmed(item.substr(semicolon + 1));
    if (!weight.starts_with("q=") || weight.find_first_not_of("0.", 2) != std::string::npos)
      return true;
  }
  return false;
}

// The answer, gzipped when the request asks for it.
void answerJson(const httplib::Request& req, httplib::Response& res, int status,
                const std::string& body) {
  res.status = status;
  if (acceptsGzip(req.get_header_value("Accept-Encoding"))) {
    res.set_header("Content-Encoding", "gzip");
    res.set_header("Vary", "Accept-Encoding");
    res.set_content(gzipEncoded(body), kContentType);
  } else {
    res.set_content(body, kContentType);
  }
}

// "/shards/<platform>/matches/<id>": the route that needs no key.
bool isMatchPath(const std::string& path) {
  constexpr std::string_view kShards = "/shards/";
  const std::size_t platformEnd = path.find('/', kShards.size());
  return path.starts_with(kShards) && platformEnd != std::string::npos &&
         path.compare(platformEnd, 9, "/matches/") == 0;
}

}  // namespace

struct PubgApiService::Server {
  httplib::SSLServer https;
  Server(const std::string& cert, const std::string& key) : https(cert.c_str(), key.c_str()) {}
};

PubgApiServiceOptions PubgApiServiceOptions::forBuild() {
  PubgApiServiceOptions options;
  options.certFile = LARKBOX_LOOPBACK_CERT_FILE;
  options.keyFile = LARKBOX_LOOPBACK_KEY_FILE;
  return options;
}

std::string ApiRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (sameIgnoringCase(key, name)) return value;
  }
  return {};
}

PubgApiService::PubgApiService(PubgApiServiceOptions options) : options_(std::move(options)) {}

PubgApiService::~PubgApiService() { stop(); }

std::string PubgApiService::host() const { return kLoopback + (":" + std::to_string(port_)); }

void PubgApiService::record(ApiRequest request) {
  const std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
}

std::vector<ApiRequest> PubgApiService::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void PubgApiService::clearRequests() {
  const std::lock_guard lock(mutex_);
  requests_.clear();
}

void PubgApiService::setAcceptedKey(std::string key) {
  const std::lock_guard lock(mutex_);
  options_.acceptedKey = std::move(key);
}

void PubgApiService::setRequestBudget(int requestsPerMinute) {
  const std::lock_guard lock(mutex_);
  options_.requestsPerMinute = requestsPerMinute;
  windowStart_ = unixNow();
  windowCount_ = 0;
}

void PubgApiService::setRateLimitReset(std::optional<std::int64_t> unixSeconds) {
  const std::lock_guard lock(mutex_);
  fixedReset_ = unixSeconds;
}

// One request more in the current minute, and what the rate-limit headers say now.
PubgApiService::Limits PubgApiService::countRequest() {
  const std::lock_guard lock(mutex_);
  const std::int64_t now = unixNow();
  if (now - windowStart_ >= kWindowSeconds) {
    windowStart_ = now;
    windowCount_ = 0;
  }
  ++windowCount_;
  Limits limits;
  const int budget = options_.requestsPerMinute;
  limits.limit = budget > 0 ? budget : kRealLimit;
  limits.exceeded = budget > 0 && windowCount_ > budget;
  limits.remaining = budget > 0 ? std::max(0, budget - windowCount_) : kRealLimit;
  limits.reset = fixedReset_.value_or(windowStart_ + kWindowSeconds);
  return limits;
}

std::chrono::milliseconds PubgApiService::delayBefore(bool slowMatch) const {
  const std::lock_guard lock(mutex_);
  return slowMatch ? options_.slowMatchDelay : options_.answerDelay;
}

void PubgApiService::setAnswerDelay(std::chrono::milliseconds delay) {
  const std::lock_guard lock(mutex_);
  options_.answerDelay = delay;
}

void PubgApiService::setSlowMatchDelay(std::chrono::milliseconds delay) {
  const std::lock_guard lock(mutex_);
  options_.slowMatchDelay = delay;
}

// Recorded and checked before any route answers: key, media type, budget (the match
// route: the media type only).
void PubgApiService::screenRequests() {
  server_->https.set_pre_routing_handler([this](const httplib::Request& req,
                                                httplib::Response& res) {
    ApiRequest request;
    request.method = req.method;
    request.target = req.target;
    request.path = req.path;
    request.playerNames = playerNamesOf(req.target);
    for (const auto& [name, value] : req.headers) request.headers.emplace_back(name, value);
    record(request);
    std::this_thread::sleep_for(delayBefore(false));

    const bool keyed = !isMatchPath(req.path);
    Limits limits;
    if (keyed) {
      limits = countRequest();
      res.set_header("X-RateLimit-Limit", std::to_string(limits.limit));
      res.set_header("X-RateLimit-Remaining", std::to_string(limits.remaining));
      res.set_header("X-RateLimit-Reset", std::to_string(limits.reset));
    }
    std::string acceptedKey;
    {
      const std::lock_guard lock(mutex_);
      acceptedKey = options_.acceptedKey;
    }
    if (keyed && request.header("Authorization") != "Bearer " + acceptedKey) {
      answerJson(req, res, 401, errorBody("Unauthorized", "API key invalid or missing"));
      return httplib::Server::HandlerResponse::Handled;
    }
    const std::string accept = request.header("Accept");
    if (accept.find(kContentType) == std::string::npos &&
        accept.find("application/json") == std::string::npos) {
      answerJson(req, res, 415,
                 errorBody("Unsupported Media Type", "Accept application/vnd.api+json"));
      return httplib::Server::HandlerResponse::Handled;
    }
    if (keyed && (limits.exceeded || request.playerNames == kRateLimitedName)) {
      answerJson(req, res, 429, errorBody("Too Many Requests", "rate limit exceeded"));
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
}

void PubgApiService::routePlayers() {
  server_->https.Get(R"(/shards/([a-z0-9-]+)/players)", [](const httplib::Request& req,
                                                           httplib::Response& res) {
    const std::string platform = req.matches[1];
    const std::string name = playerNamesOf(req.target);
    if (name == kEmptyListName) {
      answerJson(req, res, 200, playerListBody({}, platform));
      return;
    }
    const ApiPlayer* player = platform == kPlayersPlatform ? findApiPlayerByName(name) : nullptr;
    if (player == nullptr) {
      answerJson(req, res, 404, errorBody("Not Found", "No Players Found Matching Criteria"));
      return;
    }
    answerJson(req, res, 200, playerListBody({player}, platform));
  });

  server_->https.Get(R"(/shards/([a-z0-9-]+)/players/([^/]+)/seasons/lifetime)",
                     [](const httplib::Request& req, httplib::Response& res) {
                       const std::string platform = req.matches[1];
                       const ApiPlayer* player = platform == kPlayersPlatform
                                                     ? findApiPlayerById(req.matches[2].str())
                                                     : nullptr;
                       if (player == nullptr) {
                         answerJson(req, res, 404, errorBody("Not Found", "Player not found"));
                         return;
                       }
                       answerJson(req, res, 200, lifetimeBody(*player, platform));
                     });
}

void PubgApiService::routeSeasons() {
  server_->https.Get(R"(/shards/([a-z0-9-]+)/seasons)",
                     [](const httplib::Request& req, httplib::Response& res) {
                       answerJson(req, res, 200, seasonListBody(req.matches[1].str()));
                     });

  server_->https.Get(R"(/shards/([a-z0-9-]+)/players/([^/]+)/seasons/([^/]+)/ranked)",
                     [](const httplib::Request& req, httplib::Response& res) {
                       const std::string platform = req.matches[1];
                       const ApiPlayer* player = platform == kPlayersPlatform
                                                     ? findApiPlayerById(req.matches[2].str())
                                                     : nullptr;
                       if (player == nullptr || req.matches[3].str() != kCurrentSeasonId) {
                         answerJson(req, res, 404, errorBody("Not Found", "No ranked stats found"));
                         return;
                       }
                       answerJson(req, res, 200,
                                  rankedBody(*player, platform, req.matches[3].str()));
                     });
}

void PubgApiService::routeMatches() {
  server_->https.Get(R"(/shards/([a-z0-9-]+)/matches/([^/]+))", [this](const httplib::Request& req,
                                                                       httplib::Response& res) {
    const std::string platform = req.matches[1];
    const ApiMatchOf found = platform == kPlayersPlatform ? findApiMatch(req.matches[2].str())
                                                          : ApiMatchOf{};
    if (found.match == nullptr || !found.match->served) {
      answerJson(req, res, 404, errorBody("Not Found", "Match not found"));
      return;
    }
    if (found.player->slowMatches) std::this_thread::sleep_for(delayBefore(true));
    answerJson(req, res, 200, matchBody(*found.match, *found.player, platform));
  });
}

bool PubgApiService::start() {
  if (server_) return true;
  server_ = std::make_unique<Server>(options_.certFile, options_.keyFile);
  if (!server_->https.is_valid()) {
    server_.reset();
    return false;
  }
  screenRequests();
  routePlayers();
  routeSeasons();
  routeMatches();
  server_->https.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (res.body.empty())
      answerJson(req, res, res.status, errorBody("Not Found", "no such endpoint"));
  });

  port_ = options_.port == 0
              ? server_->https.bind_to_any_port(kLoopback)
              : (server_->https.bind_to_port(kLoopback, options_.port) ? options_.port : -1);
  if (port_ <= 0) {
    server_.reset();
    port_ = 0;
    return false;
  }
  thread_ = std::thread([this] { server_->https.listen_after_bind(); });
  while (!server_->https.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void PubgApiService::stop() {
  if (!server_) return;
  server_->https.stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

}  // namespace larkbox::tools
