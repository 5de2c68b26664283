/*
 * Runs an HTTPS server on loopback that answers API requests from one pre-routing handler, so no
 * routes are registered. A request is recorded, held for the answer delay, counted against the
 * rate window and answered by answerApiRequest, then compressed if its headers accept gzip.
 * Handlers and callers of the setters run on different threads and share the options, the rate
 * window and the request log under one mutex. start() binds before it launches the listening
 * thread, and stop() joins that thread before the server is destroyed.
 */
#include "tools/pubg_api_service/pubg_api_service.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

#include "text/ascii.h"
#include "tools/gzip_encode.h"

namespace larkbox::tools {
namespace {

constexpr char kLoopback[] = "127.0.0.1";

// Text of blanks alone returns early, so the last search is sure to find a character.
std::string_view trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// Whether an Accept-Encoding value names gzip with a weight above 0 ("gzip, br",
// "GZIP;q=0.5"; not "gzip;q=0", "x-gzip" or "*").
bool acceptsGzip(std::string_view acceptEncoding) {
  std::size_t start = 0;
  // The last item ends at size(), which puts start at size() + 1 and ends the loop; an empty value
  // gives one empty item.
  while (start <= acceptEncoding.size()) {
    const std::size_t end = std::min(acceptEncoding.find(',', start), acceptEncoding.size());
    const std::string_view item = acceptEncoding.substr(start, end - start);
    start = end + 1;
    const std::size_t semicolon = item.find(';');
    if (!equalsIgnoringAsciiCase(trimmed(item.substr(0, semicolon)), "gzip")) continue;
    if (semicolon == std::string_view::npos) return true;
    const std::string_view weight = trimmed(item.substr(semicolon + 1));
    // A weight made up of zeros and dots is a refusal: "q=0.000" has no other character after
    // "q=", while "q=0.5" stops at the 5 and accepts. A parameter that is not a weight accepts
    // too.
    if (!weight.starts_with("q=") || weight.find_first_not_of("0.", 2) != std::string_view::npos)
      return true;
  }
  return false;
}

// Wall-clock seconds, not a steady clock, because setRateLimitReset gives its moment in Unix time.
std::int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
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

PubgApiService::PubgApiService(PubgApiServiceOptions options) : options_(std::move(options)) {
  rateWindow_.setBudget(options_.requestsPerMinute, unixNow());
}

PubgApiService::~PubgApiService() { stop(); }

std::string PubgApiService::host() const { return kLoopback + (":" + std::to_string(port_)); }

void PubgApiService::record(ApiRequest request) {
  const std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
}

// Returns a copy, so a caller can walk it while handlers go on recording.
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
  rateWindow_.setBudget(requestsPerMinute, unixNow());
}

void PubgApiService::setRateLimitReset(std::optional<std::int64_t> unixSeconds) {
  const std::lock_guard lock(mutex_);
  rateWindow_.setFixedReset(unixSeconds);
}

// Hands the value out so that the handler sleeps without the mutex; otherwise one delayed answer
// would hold up other requests and the setters. A changed delay leaves a sleep already begun as it
// is.
std::chrono::milliseconds PubgApiService::delay(bool slowMatch) const {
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

bool PubgApiService::start() {
  if (server_) return true;
  server_ = std::make_unique<Server>(options_.certFile, options_.keyFile);
  // A certificate or key that does not load shows only here. The reset keeps a non-null server_
  // meaning "started", which start() and stop() test.
  if (!server_->https.is_valid()) {
    server_.reset();
    return false;
  }
  // A connection serves as many requests as the API's do (httplib's own default closes
  // it after 5). It still closes after 5 s idle, so that stopping never waits longer
  // for a client that keeps its connections.
  server_->https.set_keep_alive_max_count(1000);

  // Every request is recorded, counted and answered here, before any route.
  server_->https.set_pre_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) {
        ApiRequest request;
        request.method = req.method;
        request.target = req.target;
        request.path = req.path;
        request.playerNames = playerNamesOf(req.target);
        for (const auto& [name, value] : req.headers) request.headers.emplace_back(name, value);
        // Recorded before the delay, so requests() shows a request whose answer is still held
        // back.
        record(request);
        std::this_thread::sleep_for(delay(false));
        ApiAnswer answer;
        {
          // Counting and answering share one lock, so parallel requests use up the budget one by
          // one and the key cannot change in between.
          const std::lock_guard lock(mutex_);
          std::optional<ApiRateWindow::Limits> counted;
          // A keyless path uses up no budget and passes no limits on to the answer.
          if (!isKeylessPath(request.path)) counted = rateWindow_.count(unixNow());
          answer = answerApiRequest(request, options_.acceptedKey, counted);
        }
        // Comes on top of the answer delay: 200 ms and 1000 ms make 1200 ms.
        if (answer.slow) std::this_thread::sleep_for(delay(true));
        res.status = answer.status;
        for (const auto& [name, value] : answer.headers) res.set_header(name, value);
        // Gzipped when the request asks for it, as the API does.
        if (acceptsGzip(request.header("Accept-Encoding"))) {
          res.set_header("Content-Encoding", "gzip");
          res.set_header("Vary", "Accept-Encoding");
          res.set_content(gzipEncoded(answer.body), "application/vnd.api+json");
        } else {
          res.set_content(answer.body, "application/vnd.api+json");
        }
        return httplib::Server::HandlerResponse::Handled;
      });

  // Each answer goes out as soon as it is written, as a real server's does: without
  // it the head and the body wait on the client's delayed acknowledgement.
  server_->https.set_tcp_nodelay(true);
  // Both ways of binding report failure as a port that is not positive, so one test below covers
  // them.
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
  // The order matters: stopping makes the listening call return, the join waits for it, and only
  // then may the server it uses go.
  server_->https.stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

}  // namespace larkbox::tools
