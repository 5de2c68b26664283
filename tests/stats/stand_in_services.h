// The two statistics sources in the test's own process, on both platforms, answering as
// the stand-in services do (tools/stand_in_answers):
//   - ServiceStandIn: the statistics service of the old kind on plain HTTP, and its
//     image network on HTTPS through the tests' TLS front. An avatar's bytes are
//     avatarBytes(its name): the window that shows them is not under test here.
//   - ApiStandIn: the official API on HTTPS through the tests' TLS front.
// Every request is recorded as it crossed the wire. A service stand-in can hold the
// statistics of a name, or every avatar, back until the test releases them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/web/test_servers.h"
#include "tools/stand_in_answers/api_answers.h"
#include "tools/stand_in_answers/query_text.h"

namespace larkbox::testing {

// One request as a stand-in recorded it.
struct SeenRequest {
  std::string raw;  // the bytes that arrived
  std::string target;
  std::string path;  // without the query
  tools::QueryItems query;
};
SeenRequest seenRequest(const std::string& raw);

// Answers that wait while held: a name's statistics, or every avatar.
class Holds final {
 public:
  void holdName(std::string gbkName);
  void holdAll();
  // Everything held goes out; so it does once the stand-in stops.
  void release();
  void waitWhileHeld(const std::string& name);

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::vector<std::string> names_;
  bool all_ = false;
};

class ServiceStandIn final {
 public:
  ServiceStandIn();
  ~ServiceStandIn();

  // False when the TLS front is not running (the test runs outside CTest).
  bool ready() const { return images_.ready(); }
  std::string statsHost() const;
  std::string imageHost() const;
  // The bytes of the avatar with this forty-hex name.
  static std::string avatarBytes(std::string_view name);

  std::vector<SeenRequest> statisticsRequests() const;
  std::vector<SeenRequest> avatarRequests() const;

  void holdStatisticsFor(std::string gbkName) { statisticsHolds_.holdName(std::move(gbkName)); }
  void holdAvatars() { avatarHolds_.holdAll(); }
  void releaseHeld();

 private:
  Holds statisticsHolds_;
  Holds avatarHolds_;
  RawTestServer avatars_;
  TlsFront images_;
  RawTestServer statistics_;
};

// Answers held at a gate, to see which requests a look-up has out at the same time:
// while the gate is closed each request waits there until the test lets the ones
// waiting now through; later ones wait again.
class AnswerGate final {
 public:
  void close();
  // Lets every request through, now and later.
  void open();
  // The targets waiting once at least count of them wait, in the order they came;
  // those waiting after the time limit when fewer came.
  std::vector<std::string> waitForWaiting(std::size_t count);
  // The number waiting now.
  std::size_t waiting();
  void letWaitingThrough();
  // A request's way through (the stand-in's thread for it).
  void pass(const std::string& target);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool closed_ = false;
  std::vector<std::string> waiting_;
  std::uint64_t nextTicket_ = 0;
  std::uint64_t releasedBelow_ = 0;
};

class ApiStandIn final {
 public:
  explicit ApiStandIn(std::string acceptedKey);
  ~ApiStandIn();

  // Every request passes it before it is answered.
  AnswerGate gate;

  bool ready() const { return tls_.ready(); }
  std::string host() const;

  std::vector<tools::ApiRequest> requests() const;
  void clearRequests();
  void setAcceptedKey(std::string key);
  // Requests answered per minute before 429; 0: no budget. Starts a fresh minute.
  void setRequestBudget(int requestsPerMinute);
  // A fixed X-RateLimit-Reset; nothing: the end of the current minute.
  void setRateLimitReset(std::optional<std::int64_t> unixSeconds);

 private:
  // Records, counts and answers one request of a connection.
  void answer(Socket socket, const std::string& raw);

  mutable std::mutex mutex_;
  // The server's own stop closes the connections it keeps.
  const std::atomic<bool> never_{false};
  std::string acceptedKey_;
  tools::ApiRateWindow window_;
  std::vector<tools::ApiRequest> requests_;
  RawTestServer server_;
  TlsFront tls_;
};

}  // namespace larkbox::testing
