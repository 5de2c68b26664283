/*
 * Maps each combination of server, agent and CA file to a relay and the WinINet session and
 * connection that go through it. A miss builds the three in a fixed order, because the session
 * needs the relay's port and the connection needs the session. The free functions take the mutex;
 * the class's own methods do not, and expect their caller to hold it.
 */
#include "web/kept_origins_windows.h"

#include <map>
#include <mutex>

#include "web/send_turns_windows.h"

namespace larkbox {
namespace {

class KeptOrigins final {
 public:
  ~KeptOrigins() { closeAll(); }

  KeptOrigin* find(const std::string& key) {
    const auto found = origins_.find(key);
    return found == origins_.end() ? nullptr : &found->second;
  }

  // The pointer stays good while other origins are added, since std::map does not move its
  // elements; closeAll() ends it.
  KeptOrigin* add(const std::string& key, KeptOrigin origin) {
    return &origins_.emplace(key, std::move(origin)).first->second;
  }

  int idleLanesOf(const std::string& server) {
    int idle = 0;
    for (auto& [key, origin] : origins_) {
      // The newline closes the server part, so a server whose text merely begins another's does
      // not count that one's lanes.
      if (key.starts_with(server + '\n')) idle += origin.relay->idleLanes();
    }
    return idle;
  }

  void closeAll() {
    for (auto& [key, origin] : origins_) {
      // The handles first: WinINet's calls on them are over, and it lets go of its
      // connections to the relay before the relay ends them.
      InternetCloseHandle(origin.connection);
      InternetCloseHandle(origin.session);
      origin.relay.reset();
    }
    origins_.clear();
  }

  std::mutex lock;

 private:
  std::map<std::string, KeptOrigin> origins_;
};

KeptOrigins& keptOrigins() {
  static KeptOrigins origins;
  return origins;
}

}  // namespace

KeptOrigin* keptOriginFor(const HopTarget& target, RelayMode mode, const std::string& agent,
                          const std::string& caFile,
                          HINTERNET (*openSession)(int relayPort, const std::string& agent)) {
  const std::string server = sendTurns::keyOf(target.secure, target.host, target.port);
  // The parts are joined with a byte no host, agent or path holds.
  const std::string key = server + '\n' + agent + '\n' + caFile;
  KeptOrigins& origins = keptOrigins();
  const std::lock_guard<std::mutex> guard(origins.lock);
  if (KeptOrigin* found = origins.find(key)) return found;

  // The lock is still held from the look-up, so two first requests to one origin cannot each build
  // a relay.
  KeptOrigin origin;
  origin.relay =
      std::make_unique<OriginRelay>(mode, RelayUpstream{target.host, target.port}, server);
  if (origin.relay->port() == 0) return nullptr;
  origin.session = openSession(origin.relay->port(), agent);
  if (origin.session == nullptr) return nullptr;
  origin.connection = InternetConnectA(origin.session, target.host.c_str(), target.port, nullptr,
                                       nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  if (origin.connection == nullptr) {
    // KeptOrigin frees only its relay by itself; the session is a raw handle and would leak on
    // this path.
    InternetCloseHandle(origin.session);
    return nullptr;
  }
  return origins.add(key, std::move(origin));
}

int idleKeptLanes(const HopTarget& target) {
  KeptOrigins& origins = keptOrigins();
  const std::lock_guard<std::mutex> guard(origins.lock);
  return origins.idleLanesOf(sendTurns::keyOf(target.secure, target.host, target.port));
}

void closeKeptOrigins() {
  KeptOrigins& origins = keptOrigins();
  const std::lock_guard<std::mutex> guard(origins.lock);
  origins.closeAll();
}

}  // namespace larkbox
