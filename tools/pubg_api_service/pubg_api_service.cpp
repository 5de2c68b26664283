#include "tools/pubg_api_service/pubg_api_service.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>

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

void answerJson(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, kContentType);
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

bool PubgApiService::start() {
  if (server_) return true;
  server_ = std::make_unique<Server>(options_.certFile, options_.keyFile);
  if (!server_->https.is_valid()) {
    server_.reset();
    return false;
  }

  // Recorded and checked before any route answers: key, media type, budget.
  server_->https.set_pre_routing_handler([this](const httplib::Request& req,
                                                httplib::Response& res) {
    ApiRequest request;
    request.method = req.method;
    request.target = req.target;
    request.path = req.path;
    request.playerNames = playerNamesOf(req.target);
    for (const auto& [name, value] : req.headers) request.headers.emplace_back(name, value);
    record(request);

    const Limits limits = countRequest();
    res.set_header("X-RateLimit-Limit", std::to_string(limits.limit));
    res.set_header("X-RateLimit-Remaining", std::to_string(limits.remaining));
    res.set_header("X-RateLimit-Reset", std::to_string(limits.reset));

    std::string acceptedKey;
    {
      const std::lock_guard lock(mutex_);
      acceptedKey = options_.acceptedKey;
    }
    if (request.header("Authorization") != "Bearer " + acceptedKey) {
      answerJson(res, 401, errorBody("Unauthorized", "API key invalid or missing"));
      return httplib::Server::HandlerResponse::Handled;
    }
    const std::string accept = request.header("Accept");
    if (accept.find(kContentType) == std::string::npos &&
        accept.find("application/json") == std::string::npos) {
      answerJson(res, 415, errorBody("Unsupported Media Type", "Accept application/vnd.api+json"));
      return httplib::Server::HandlerResponse::Handled;
    }
    if (limits.exceeded || request.playerNames == kRateLimitedName) {
      answerJson(res, 429, errorBody("Too Many Requests", "rate limit exceeded"));
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server_->https.Get(R"(/shards/([a-z0-9-]+)/players)", [](const httplib::Request& req,
                                                           httplib::Response& res) {
    const std::string platform = req.matches[1];
    const std::string name = playerNamesOf(req.target);
    if (name == kEmptyListName) {
      answerJson(res, 200, playerListBody({}, platform));
      return;
    }
    const ApiPlayer* player = platform == kPlayersPlatform ? findApiPlayerByName(name) : nullptr;
    if (player == nullptr) {
      answerJson(res, 404, errorBody("Not Found", "No Players Found Matching Criteria"));
      return;
    }
    answerJson(res, 200, playerListBody({player}, platform));
  });

  server_->https.Get(R"(/shards/([a-z0-9-]+)/players/([^/]+)/seasons/lifetime)",
                     [](const httplib::Request& req, httplib::Response& res) {
                       const std::string platform = req.matches[1];
                       const ApiPlayer* player = platform == kPlayersPlatform
                                                     ? findApiPlayerById(req.matches[2].str())
                                                     : nullptr;
                       if (player == nullptr) {
                         answerJson(res, 404, errorBody("Not Found", "Player not found"));
                         return;
                       }
                       answerJson(res, 200, lifetimeBody(*player, platform));
                     });

  server_->https.Get(R"(/shards/([a-z0-9-]+)/seasons)",
                     [](const httplib::Request& req, httplib::Response& res) {
                       answerJson(res, 200, seasonListBody(req.matches[1].str()));
                     });

  server_->https.Get(R"(/shards/([a-z0-9-]+)/players/([^/]+)/seasons/([^/]+)/ranked)",
                     [](const httplib::Request& req, httplib::Response& res) {
                       const std::string platform = req.matches[1];
                       const ApiPlayer* player = platform == kPlayersPlatform
                                                     ? findApiPlayerById(req.matches[2].str())
                                                     : nullptr;
                       if (player == nullptr || req.matches[3].str() != kCurrentSeasonId) {
                         answerJson(res, 404, errorBody("Not Found", "No ranked stats found"));
                         return;
                       }
                       answerJson(res, 200, rankedBody(*player, platform, req.matches[3].str()));
                     });

  server_->https.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) answerJson(res, res.status, errorBody("Not Found", "no such endpoint"));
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
