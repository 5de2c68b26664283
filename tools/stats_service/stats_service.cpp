#include "tools/stats_service/stats_service.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "tools/stand_in_answers/query_text.h"
#include "tools/stand_in_answers/service_answers.h"

namespace larkbox::tools {
namespace {

constexpr char kLoopback[] = "127.0.0.1";
// A missing file and an empty one both give an empty text, which the avatar handler answers with
// 404.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void setAnswer(httplib::Response& res, const StandInAnswer& answer) {
  res.status = answer.status;
  res.set_content(answer.body, answer.contentType);
}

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
  return headerItem(headers, name);
}

StatsService::StatsService(StatsServiceOptions options) : options_(std::move(options)) {}

// The threads must be joined before their members go, since destroying a joinable std::thread ends
// the program.
StatsService::~StatsService() { stop(); }

std::string StatsService::statsHost() const {
  return std::string(kLoopback) + ":" + std::to_string(httpPort_);
}
// Built from the port really bound, so it is meaningful only after a successful start, also when
// port 0 was asked for.
std::string StatsService::imageHost() const {
  return std::string(kLoopback) + ":" + std::to_string(httpsPort_);
}

void StatsService::record(RecordedRequest request) {
  const std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
}

// Returns a copy, so the caller can read it while handlers go on recording.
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
  // The condition is checked again after each wake-up, as one notification reaches avatars and all
  // nicknames alike. Stopping comes first, so it frees even answers that are still held.
  released_.wait(lock, [&] {
    if (stopping_) return true;
    if (avatar) return !avatarsHeld_;
    return std::find(heldNames_.begin(), heldNames_.end(), nickname) == heldNames_.end();
  });
}

bool StatsService::start() {
  // A second start leaves the running servers alone and reports success.
  if (servers_) return true;
  {
    const std::lock_guard lock(holdMutex_);
    // Left over from an earlier stop, the flag would let every held answer through after a
    // restart.
    stopping_ = false;
  }
  servers_ = std::make_unique<Servers>(options_.certFile, options_.keyFile);
  // The TLS server is not valid when the certificate or key could not be loaded; nothing is bound
  // yet, so dropping the pair is enough.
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
      request.query = queryItems(req.target);
      request.hasNickname = req.has_param("nickname");
      request.nickname = req.get_param_value("nickname");
      for (const auto& [name, value] : req.headers) request.headers.emplace_back(name, value);
      record(std::move(request));
      // Unhandled lets the routing go on to the real handler; Handled would end the request here.
      return httplib::Server::HandlerResponse::Unhandled;
    };
  };
  servers_->http.set_pre_routing_handler(recorder(false));
  servers_->https.set_pre_routing_handler(recorder(true));

  servers_->http.Get(std::string(kStatisticsPath),
                     [this](const httplib::Request& req, httplib::Response& res) {
                       waitWhileHeld(false, req.get_param_value("nickname"));
                       setAnswer(res, statisticsAnswer(req.target, imageHost()));
                     });

  servers_->https.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    const std::optional<std::string> file = avatarFileName(req.path);
    // Paths that are no avatar's get their 404 at once, even while avatars are held.
    if (!file) return setAnswer(res, notFoundAnswer());
    waitWhileHeld(true, {});
    const std::string jpeg = readFile(options_.avatarFolder + "/" + *file);
    if (jpeg.empty()) return setAnswer(res, notFoundAnswer());
    res.set_content(jpeg, "image/jpeg");
  });

  auto notFound = [](const httplib::Request&, httplib::Response& res) {
    // The error handler also runs for error statuses a handler set itself, so a body already
    // there, such as the 502 page, must be kept.
    if (res.body.empty()) setAnswer(res, notFoundAnswer());
  };
  servers_->http.set_error_handler(notFound);
  servers_->https.set_error_handler(notFound);

  // Gives the port bound, or a number not above zero on failure; a wanted port of 0 lets the
  // system choose.
  auto bind = [](httplib::Server& server, int wanted) {
    if (wanted == 0) return server.bind_to_any_port(kLoopback);
    return server.bind_to_port(kLoopback, wanted) ? wanted : -1;
  };
  httpPort_ = bind(servers_->http, options_.httpPort);
  httpsPort_ = bind(servers_->https, options_.httpsPort);
  // Both ports are needed, so one failure drops both servers and resets both numbers.
  if (httpPort_ <= 0 || httpsPort_ <= 0) {
    servers_.reset();
    httpPort_ = httpsPort_ = 0;
    return false;
  }
  // The ports are stored before the threads begin, as the handlers read them through imageHost().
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
  // Both threads use servers_, so they must have ended before it is reset.
  if (httpThread_.joinable()) httpThread_.join();
  if (httpsThread_.joinable()) httpsThread_.join();
  servers_.reset();
}

}  // namespace larkbox::tools
