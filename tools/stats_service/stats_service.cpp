#include "tools/stats_service/stats_service.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>

#include "tools/stats_service/known_players.h"

namespace larkbox::tools {
namespace {

constexpr char kLoopback[] = "127.0.0.1";
constexpr char kAvatarRoute[] =
    R"(/steamcommunity/public/images/avatars/([0-9a-f]{2})/([0-9a-f]{40})(?:_full|_medium)?\.jpg)";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Query decoding as a form-handling server does it: "%XX" and "+" for a blank.
std::string decodeQueryPart(std::string_view part) {
  std::string decoded;
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (part[i] == '+') {
      decoded += ' ';
    } else if (part[i] == '%' && i + 2 < part.size() && hexValue(part[i + 1]) >= 0 &&
               hexValue(part[i + 2]) >= 0) {
      decoded += static_cast<char>(hexValue(part[i + 1]) * 16 + hexValue(part[i + 2]));
      i += 2;
    } else {
      decoded += part[i];
    }
  }
  return decoded;
}

std::vector<std::pair<std::string, std::string>> splitQuery(std::string_view target) {
  std::vector<std::pair<std::string, std::string>> query;
  const std::size_t mark = target.find('?');
  if (mark == std::string_view::npos) return query;
  std::string_view rest = target.substr(mark + 1);
  while (true) {
    const std::size_t amp = rest.find('&');
    const std::string_view item = rest.substr(0, amp);
    const std::size_t eq = item.find('=');
    query.emplace_back(decodeQueryPart(item.substr(0, eq)),
                       eq == std::string_view::npos ? std::string()
                                                    : decodeQueryPart(item.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return query;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

const std::string kNotFoundPage =
    "<html>\r\n<head><title>404 Not Found</title></head>\r\n<body>\r\n"
    "<center><h1>404 Not Found</h1></center>\r\n</body>\r\n</html>\r\n";

}  // namespace

struct StatsService::Servers {
  httplib::Server http;
  httplib::SSLServer https;
  Servers(const std::string& cert, const std::string& key) : https(cert.c_str(), key.c_str()) {}
};

StatsServiceOptions StatsServiceOptions::forBuild() {
  StatsServiceOptions options;
  options.certFile = LARKBOX_LOOPBACK_CERT_FILE;
  options.keyFile = LARKBOX_LOOPBACK_KEY_FILE;
  options.avatarFolder = LARKBOX_LOOPBACK_AVATAR_FOLDER;
  return options;
}

std::string RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return value;
    }
  }
  return {};
}

StatsService::StatsService(StatsServiceOptions options) : options_(std::move(options)) {}

StatsService::~StatsService() { stop(); }

std::string StatsService::statsHost() const { return std::string(kLoopback) + ":" + std::to_string(httpPort_); }
std::string StatsService::imageHost() const { return std::string(kLoopback) + ":" + std::to_string(httpsPort_); }

void StatsService::record(RecordedRequest request) {
  const std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
}

std::vector<RecordedRequest> StatsService::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void StatsService::clearRequests() {
  const std::lock_guard lock(mutex_);
  requests_.clear();
}

void StatsService::holdStatisticsFor(std::string nickname) {
  const std::lock_guard lock(holdMutex_);
  heldNames_.push_back(std::move(nickname));
}

void StatsService::holdAvatars() {
  const std::lock_guard lock(holdMutex_);
  avatarsHeld_ = true;
}

void StatsService::releaseHeld() {
  {
    const std::lock_guard lock(holdMutex_);
    heldNames_.clear();
    avatarsHeld_ = false;
  }
  released_.notify_all();
}

void StatsService::waitWhileHeld(bool avatar, const std::string& nickname) {
  std::unique_lock lock(holdMutex_);
  released_.wait(lock, [&] {
    if (stopping_) return true;
    if (avatar) return !avatarsHeld_;
    return std::find(heldNames_.begin(), heldNames_.end(), nickname) == heldNames_.end();
  });
}

bool StatsService::start() {
  if (servers_) return true;
  {
    const std::lock_guard lock(holdMutex_);
    stopping_ = false;
  }
  servers_ = std::make_unique<Servers>(options_.certFile, options_.keyFile);
  if (!servers_->https.is_valid()) {
    servers_.reset();
    return false;
  }

  // Recorded before the handler answers, so a request is on the list by the time its
  // client has the response.
  auto recorder = [this](bool secure) {
    return [this, secure](const httplib::Request& req, httplib::Response&) {
      RecordedRequest request;
      request.secure = secure;
      request.method = req.method;
      request.version = req.version;
      request.target = req.target;
      request.path = req.path;
      request.query = splitQuery(req.target);
      request.hasNickname = req.has_param("nickname");
      request.nickname = req.get_param_value("nickname");
      for (const auto& [name, value] : req.headers) request.headers.emplace_back(name, value);
      record(std::move(request));
      return httplib::Server::HandlerResponse::Unhandled;
    };
  };
  servers_->http.set_pre_routing_handler(recorder(false));
  servers_->https.set_pre_routing_handler(recorder(true));

  servers_->http.Get("/pubgx/ajax2", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.get_param_value("nickname");
    waitWhileHeld(false, name);
    std::string body;
    if (name == kBrokenAnswerName) {
      res.status = 502;
      res.set_content(brokenAnswerBody(), "text/html");
      return;
    }
    const KnownPlayer* player = findPlayer(name);
    if (player == nullptr) {
      body = unknownPlayerBody();
    } else if (req.get_param_value("type") == "squad") {
      body = squadBody(*player);
    } else {
      body = overviewBody(*player, imageHost());
    }
    res.set_content(body, "text/javascript; charset=utf-8");
  });

  servers_->https.Get(kAvatarRoute, [this](const httplib::Request& req, httplib::Response& res) {
    waitWhileHeld(true, {});
    const std::string folder = req.matches[1];
    const std::string name = req.matches[2];
    std::string jpeg;
    if (name.compare(0, 2, folder) == 0) jpeg = readFile(options_.avatarFolder + "/" + name + "_full.jpg");
    if (jpeg.empty()) {
      res.status = 404;
      res.set_content(kNotFoundPage, "text/html");
      return;
    }
    res.set_content(jpeg, "image/jpeg");
  });

  auto notFound = [](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content(kNotFoundPage, "text/html");
  };
  servers_->http.set_error_handler(notFound);
  servers_->https.set_error_handler(notFound);

  auto bind = [](httplib::Server& server, int wanted) {
    if (wanted == 0) return server.bind_to_any_port(kLoopback);
    return server.bind_to_port(kLoopback, wanted) ? wanted : -1;
  };
  httpPort_ = bind(servers_->http, options_.httpPort);
  httpsPort_ = bind(servers_->https, options_.httpsPort);
  if (httpPort_ <= 0 || httpsPort_ <= 0) {
    servers_.reset();
    httpPort_ = httpsPort_ = 0;
    return false;
  }
  httpThread_ = std::thread([this] { servers_->http.listen_after_bind(); });
  httpsThread_ = std::thread([this] { servers_->https.listen_after_bind(); });
  // stop() only reaches a server that is already listening.
  while (!servers_->http.is_running() || !servers_->https.is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void StatsService::stop() {
  if (!servers_) return;
  // Held answers go out now, so that no handler keeps the servers from stopping.
  {
    const std::lock_guard lock(holdMutex_);
    stopping_ = true;
  }
  released_.notify_all();
  servers_->http.stop();
  servers_->https.stop();
  if (httpThread_.joinable()) httpThread_.join();
  if (httpsThread_.joinable()) httpsThread_.join();
  servers_.reset();
}

}  // namespace larkbox::tools
