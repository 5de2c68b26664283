// The stand-in of the game's official statistics API as a server, on loopback only, for
// the demo, the benchmarks and the Windows program's tests: HTTPS with the build's
// throw-away certificate for 127.0.0.1 (the one tools/stats_service makes), answering
// as tools/stand_in_answers/api_answers.h says.
//
// Every request is recorded with its headers before it is answered, so a test sees
// what crossed the wire. An answer is gzipped (Content-Encoding: gzip) when the
// request's Accept-Encoding names gzip, as the API does. Every answer can be held back
// by answerDelay, for measures of a long link.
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

#include "tools/stand_in_answers/api_answers.h"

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

  void record(ApiRequest request);
  // The wait before an answer, or before a slow match's answer.
  std::chrono::milliseconds delay(bool slowMatch) const;

  PubgApiServiceOptions options_;
  std::unique_ptr<Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::vector<ApiRequest> requests_;
  ApiRateWindow rateWindow_;
};

}  // namespace larkbox::tools
