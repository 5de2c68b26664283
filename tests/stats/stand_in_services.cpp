#include "tests/stats/stand_in_services.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "tools/stand_in_answers/service_answers.h"

namespace larkbox::testing {
namespace {

using After = RawTestServer::After;
using Connections = RawTestServer::Connections;

const char* reasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 415:
      return "Unsupported Media Type";
    case 429:
      return "Too Many Requests";
    case 502:
      return "Bad Gateway";
    default:
      return "Status";
  }
}

std::string loopbackHost(int port) { return "127.0.0.1:" + std::to_string(port); }

std::int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

After send(Socket socket, const tools::StandInAnswer& answer) {
  sendAll(socket, httpResponse(answer.status, reasonOf(answer.status),
                               {"Content-Type: " + answer.contentType}, answer.body));
  return After::Close;
}

std::vector<SeenRequest> seen(const std::vector<std::string>& raw) {
  std::vector<SeenRequest> requests;
  for (const std::string& request : raw) requests.push_back(seenRequest(request));
  return requests;
}

}  // namespace

// Without a question mark find returns npos, and substr then takes the whole target as the path.
SeenRequest seenRequest(const std::string& raw) {
  SeenRequest request;
  request.raw = raw;
  request.target = requestTarget(raw);
  request.path = request.target.substr(0, request.target.find('?'));
  request.query = tools::queryItems(request.target);
  return request;
}

// The name is compared byte for byte with the nickname from the query, so it has to be given in
// GBK.
void Holds::holdName(std::string gbkName) {
  const std::lock_guard lock(mutex_);
  names_.push_back(std::move(gbkName));
}

void Holds::holdAll() {
  const std::lock_guard lock(mutex_);
  all_ = true;
}

// The state changes under the lock, so no waiter can miss it between its check and its sleep; the
// wake-up comes after the unlock, so woken threads need not wait for this one.
void Holds::release() {
  {
    const std::lock_guard lock(mutex_);
    names_.clear();
    all_ = false;
  }
  released_.notify_all();
}

void Holds::waitWhileHeld(const std::string& name) {
  std::unique_lock lock(mutex_);
  released_.wait(
      lock, [&] { return !all_ && std::find(names_.begin(), names_.end(), name) == names_.end(); });
}

// Members are built in the order of their declaration: the holds before the servers whose handlers
// use them, and avatars_ before images_, which needs its port.
ServiceStandIn::ServiceStandIn()
    : avatars_(
          [this](Socket socket, const std::string& raw) {
            const std::optional<std::string> file = tools::avatarFileName(seenRequest(raw).path);
            if (!file) return send(socket, tools::notFoundAnswer());
            // Avatars are held all together or not at all, so no name is given.
            avatarHolds_.waitWhileHeld({});
            // The first forty characters are the avatar's name; the size suffix and the extension
            // fall away.
            return send(socket, {200, "image/jpeg", avatarBytes(file->substr(0, 40))});
          },
          Connections::EachOnItsOwn),
      images_(avatars_.port()),
      statistics_(
          [this](Socket socket, const std::string& raw) {
            const SeenRequest request = seenRequest(raw);
            if (request.path != tools::kStatisticsPath)
              return send(socket, tools::notFoundAnswer());
            const std::string* name = tools::queryValue(request.query, "nickname");
            // A request without a nickname waits as one with an empty name would.
            statisticsHolds_.waitWhileHeld(name != nullptr ? *name : std::string());
            return send(socket, tools::statisticsAnswer(request.target, imageHost()));
          },
          Connections::EachOnItsOwn) {}

// Held answers go out before the servers stop, so that no connection waits for them.
ServiceStandIn::~ServiceStandIn() { releaseHeld(); }

std::string ServiceStandIn::statsHost() const { return loopbackHost(statistics_.port()); }
std::string ServiceStandIn::imageHost() const { return loopbackHost(images_.port()); }

std::string ServiceStandIn::avatarBytes(std::string_view name) {
  return "JPEG avatar " + std::string(name);
}

std::vector<SeenRequest> ServiceStandIn::statisticsRequests() const {
  return seen(statistics_.requests());
}

std::vector<SeenRequest> ServiceStandIn::avatarRequests() const {
  return seen(avatars_.requests());
}

void ServiceStandIn::releaseHeld() {
  statisticsHolds_.release();
  avatarHolds_.release();
}

ApiStandIn::ApiStandIn(std::string acceptedKey)
    : acceptedKey_(std::move(acceptedKey)),
      server_(
          [this](Socket socket, const std::string& first) {
            // The connection stays open for the client's next request, as the API's do.
            for (std::string raw = first; !raw.empty();) {
              answer(socket, raw);
              bool closed = false;
              // Waits for the next request on the same connection. An empty result ends the loop
              // just as a closed connection does.
              raw = readHttpRequest(socket, 0, never_, &closed);
              if (closed) break;
            }
            return After::Close;
          },
          Connections::EachOnItsOwn),
      tls_(server_.port()) {
  window_.setBudget(0, unixNow());
}

// Runs before the members are destroyed, so threads still waiting in the gate can finish while the
// server stops.
ApiStandIn::~ApiStandIn() { gate.open(); }

// Takes the request apart, records it, waits at the gate, then counts and answers it. mutex_ is
// not held during the wait; otherwise one held request would block requests() and every other
// connection.
void ApiStandIn::answer(Socket socket, const std::string& raw) {
  tools::ApiRequest request;
  request.method = raw.substr(0, raw.find(' '));
  request.target = requestTarget(raw);
  // The path is decoded for choosing the answer, while target keeps the bytes as they arrived.
  request.path = tools::decodedQueryPart(request.target.substr(0, request.target.find('?')));
  request.playerNames = tools::playerNamesOf(request.target);
  for (const std::string& line : headerLines(raw)) {
    const std::size_t colon = line.find(':');
    const std::size_t value = line.find_first_not_of(' ', colon + 1);
    request.headers.emplace_back(line.substr(0, colon),
                                 value == std::string::npos ? std::string() : line.substr(value));
  }
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  gate.pass(request.target);
  tools::ApiAnswer answer;
  {
    // Counting and answering share one lock, so requests arriving together each take their own
    // place in the budget and see one accepted key.
    const std::lock_guard lock(mutex_);
    std::optional<tools::ApiRateWindow::Limits> counted;
    // Paths that need no key use up none of the budget; counted then stays empty.
    if (!tools::isKeylessPath(request.path)) counted = window_.count(unixNow());
    answer = tools::answerApiRequest(request, acceptedKey_, counted);
  }
  std::string response = "HTTP/1.1 " + std::to_string(answer.status) + " " +
                         std::string(reasonOf(answer.status)) +
                         "\r\nContent-Type: application/vnd.api+json\r\n";
  for (const auto& [name, value] : answer.headers) response += name + ": " + value + "\r\n";
  // The connection stays open, so Content-Length is what tells the client where the body ends.
  response += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n\r\n" + answer.body;
  sendAll(socket, response);
}

void AnswerGate::close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
}

// Clearing closed_ frees every waiting request and lets later ones pass without a ticket.
void AnswerGate::open() {
  const std::lock_guard lock(mutex_);
  closed_ = false;
  waiting_.clear();
  changed_.notify_all();
}

std::vector<std::string> AnswerGate::waitForWaiting(std::size_t count) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::seconds(30), [&] { return waiting_.size() >= count; });
  return waiting_;
}

std::size_t AnswerGate::waiting() {
  const std::lock_guard lock(mutex_);
  return waiting_.size();
}

// With tickets 0, 1 and 2 waiting, nextTicket_ is 3 and so becomes releasedBelow_: those three go
// on, while the next request draws ticket 3, which is not below 3, and waits.
void AnswerGate::letWaitingThrough() {
  const std::lock_guard lock(mutex_);
  releasedBelow_ = nextTicket_;
  waiting_.clear();
  changed_.notify_all();
}

void AnswerGate::pass(const std::string& target) {
  std::unique_lock lock(mutex_);
  if (!closed_) return;
  const std::uint64_t ticket = nextTicket_++;
  waiting_.push_back(target);
  // Wakes waitForWaiting. Test and request threads sleep on the same condition variable, so a
  // single notify could wake the wrong one.
  changed_.notify_all();
  changed_.wait(lock, [&] { return !closed_ || ticket < releasedBelow_; });
}

std::string ApiStandIn::host() const { return loopbackHost(tls_.port()); }

std::vector<tools::ApiRequest> ApiStandIn::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void ApiStandIn::clearRequests() {
  const std::lock_guard lock(mutex_);
  requests_.clear();
}

void ApiStandIn::setAcceptedKey(std::string key) {
  const std::lock_guard lock(mutex_);
  acceptedKey_ = std::move(key);
}

void ApiStandIn::setRequestBudget(int requestsPerMinute) {
  const std::lock_guard lock(mutex_);
  window_.setBudget(requestsPerMinute, unixNow());
}

void ApiStandIn::setRateLimitReset(std::optional<std::int64_t> unixSeconds) {
  const std::lock_guard lock(mutex_);
  window_.setFixedReset(unixSeconds);
}

}  // namespace larkbox::testing
