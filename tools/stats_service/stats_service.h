// A stand-in for the player-statistics service and the Steam image network, on
// loopback only, for the tests, the benchmark and the demo.
//
// Plain HTTP: GET "/pubgx/ajax2" answers the overview query (list=2) and the squad
// query (type=squad) of the known players (known_players.h) with JSON wrapped in
// "(" ")", an error record for any other name, and a proxy's HTML error page for the
// name "bad-gateway". HTTPS (the build's throw-away certificate for 127.0.0.1): GET
// "/steamcommunity/public/images/avatars/<2 hex>/<40 hex>[_full|_medium].jpg" serves
// the JPEG avatars drawn at build time; anything else gets a 404 page.
//
// Every request that reaches either server is recorded, so a test can see what
// crossed the wire. A test can also hold answers back (a slow service or image host)
// and release them when it likes.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace larkbox::tools {

struct StatsServiceOptions {
  std::string certFile;      // PEM certificate of the HTTPS server
  std::string keyFile;       // its private key
  std::string avatarFolder;  // holds "<40 hex>_full.jpg" files
  int httpPort = 0;          // 0: any free port
  int httpsPort = 0;

  // The certificate, key and avatars that this build generated.
  static StatsServiceOptions forBuild();
};

struct RecordedRequest {
  bool secure = false;
  std::string method;
  std::string version;   // "HTTP/1.0" or "HTTP/1.1"
  std::string target;    // the request target as it arrived, query included
  std::string path;      // decoded path
  std::string nickname;  // decoded "nickname" value; empty when absent
  bool hasNickname = false;
  std::vector<std::pair<std::string, std::string>> query;  // decoded, in arrival order
  std::vector<std::pair<std::string, std::string>> headers;
  std::string header(const std::string& name) const;  // first match, case-insensitive
};

class StatsService final {
 public:
  explicit StatsService(StatsServiceOptions options);
  ~StatsService();
  StatsService(const StatsService&) = delete;
  StatsService& operator=(const StatsService&) = delete;

  // Binds both servers to 127.0.0.1 and serves on two threads. False when a port
  // cannot be bound or the certificate cannot be loaded.
  bool start();
  // Stops both servers; a stopped service refuses connections. Safe to call twice.
  void stop();

  int httpPort() const { return httpPort_; }
  int httpsPort() const { return httpsPort_; }
  // "127.0.0.1:<port>", the form the program's host constants take.
  std::string statsHost() const;
  std::string imageHost() const;

  std::vector<RecordedRequest> requests() const;
  void clearRequests();

  // Answers to the statistics query for this name (as it arrives, GBK bytes), or every
  // avatar, wait until releaseHeld() or stop(). The request is recorded at once.
  void holdStatisticsFor(std::string nickname);
  void holdAvatars();
  void releaseHeld();

 private:
  struct Servers;

  void record(RecordedRequest request);
  void waitWhileHeld(bool avatar, const std::string& nickname);

  StatsServiceOptions options_;
  std::unique_ptr<Servers> servers_;
  std::thread httpThread_;
  std::thread httpsThread_;
  int httpPort_ = 0;
  int httpsPort_ = 0;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;

  std::mutex holdMutex_;
  std::condition_variable released_;
  std::vector<std::string> heldNames_;
  bool avatarsHeld_ = false;
  bool stopping_ = false;
};

}  // namespace larkbox::tools
