#include "web/curl_kept_handles.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace larkbox {
namespace {

using Clock = std::chrono::steady_clock;

// More idle handles than this are not kept: the look-ups ask one host, at most four
// requests at a time.
constexpr std::size_t kMostKept = 8;

// The name and TLS session caches, shared as the platform client shares one internet
// handle. curl calls the lock functions from whichever thread runs a transfer.
class ProcessShare final {
 public:
  ProcessShare() : share_(curl().share_init()) {
    if (share_ == nullptr) return;
    curl().share_setopt(share_, CURLSHOPT_LOCKFUNC, &ProcessShare::lock);
    curl().share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &ProcessShare::unlock);
    curl().share_setopt(share_, CURLSHOPT_USERDATA, this);
    curl().share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl().share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  ~ProcessShare() {
    if (share_ != nullptr) curl().share_cleanup(share_);
  }
  ProcessShare(const ProcessShare&) = delete;
  ProcessShare& operator=(const ProcessShare&) = delete;
  CURLSH* get() const { return share_; }

 private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) noexcept {
    static_cast<ProcessShare*>(user)->locks_[slot(data)].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) noexcept {
    static_cast<ProcessShare*>(user)->locks_[slot(data)].unlock();
  }
  static std::size_t slot(curl_lock_data data) {
    return std::min<std::size_t>(static_cast<std::size_t>(data), kSlots - 1);
  }

  static constexpr std::size_t kSlots = CURL_LOCK_DATA_LAST + 1;
  CURLSH* share_ = nullptr;
  std::array<std::mutex, kSlots> locks_;
};

ProcessShare& theShare() {
  static ProcessShare share;
  return share;
}

// The idle multi handles, newest last, and the thread that closes them when their time
// is up.
class KeptMultis final {
 public:
  // The share is made first, so that it outlives the handles whose connections use it.
  KeptMultis() { static_cast<void>(theShare()); }
  ~KeptMultis() {
    {
      const std::lock_guard<std::mutex> guard(lock_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (closer_.joinable()) closer_.join();
    idle_.clear();  // closes the connections
  }
  KeptMultis(const KeptMultis&) = delete;
  KeptMultis& operator=(const KeptMultis&) = delete;

  OwnedMulti take(const std::string& origin) {
    {
      const std::lock_guard<std::mutex> guard(lock_);
      const auto same = std::find_if(idle_.rbegin(), idle_.rend(),
                                     [&](const Idle& idle) { return idle.origin == origin; });
      if (same != idle_.rend()) {
        OwnedMulti multi = std::move(same->multi);
        idle_.erase(std::next(same).base());
        return multi;
      }
    }
    return OwnedMulti(curl().multi_init());
  }

  void keep(OwnedMulti multi, const std::string& origin, std::chrono::seconds idle) {
    OwnedMulti dropped;  // closed outside the lock
    {
      const std::lock_guard<std::mutex> guard(lock_);
      if (stopping_) return;
      if (idle_.size() >= kMostKept) {
        dropped = std::move(idle_.front().multi);
        idle_.erase(idle_.begin());
      }
      idle_.push_back(Idle{std::move(multi), origin, Clock::now() + idle});
      if (!closer_.joinable()) closer_ = std::thread([this] { closeWhenIdle(); });
    }
    changed_.notify_all();
  }

  int idleFor(const std::string& origin) {
    const std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(std::count_if(idle_.begin(), idle_.end(),
                                          [&](const Idle& idle) { return idle.origin == origin; }));
  }

  void closeAll() {
    std::vector<Idle> closed;  // closed outside the lock
    {
      const std::lock_guard<std::mutex> guard(lock_);
      closed.swap(idle_);
    }
    changed_.notify_all();
  }

 private:
  struct Idle final {
    OwnedMulti multi;
    std::string origin;
    Clock::time_point until;
  };

  void closeWhenIdle() {
    std::unique_lock<std::mutex> guard(lock_);
    while (!stopping_) {
      const Clock::time_point now = Clock::now();
      std::vector<OwnedMulti> expired;
      for (auto idle = idle_.begin(); idle != idle_.end();) {
        if (idle->until > now) {
          ++idle;
          continue;
        }
        expired.push_back(std::move(idle->multi));
        idle = idle_.erase(idle);
      }
      if (!expired.empty()) {
        guard.unlock();
        expired.clear();  // closes their connections
        guard.lock();
        continue;
      }
      if (idle_.empty()) {
        changed_.wait(guard);
      } else {
        // A copy: the list may change while the lock is let go.
        const Clock::time_point next =
            std::min_element(idle_.begin(), idle_.end(), [](const Idle& a, const Idle& b) {
              return a.until < b.until;
            })->until;
        changed_.wait_until(guard, next);
      }
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Idle> idle_;
  std::thread closer_;
  bool stopping_ = false;
};

KeptMultis& keptMultis() {
  static KeptMultis kept;
  return kept;
}

}  // namespace

CURLSH* processShare() { return theShare().get(); }

OwnedMulti takeKeptMulti(const std::string& origin) { return keptMultis().take(origin); }

void keepMulti(OwnedMulti multi, const std::string& origin, std::chrono::seconds idle) {
  if (multi) keptMultis().keep(std::move(multi), origin, idle);
}

int idleMultisFor(const std::string& origin) { return keptMultis().idleFor(origin); }

void closeIdleMultis() { keptMultis().closeAll(); }

}  // namespace larkbox
