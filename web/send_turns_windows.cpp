/*
 * Keeps a process-wide table, under one mutex, of which holder may send to each server. take waits
 * until an entry is free, tryTake answers at once, and release or handOver frees the entry and
 * wakes the waiters. Holder and owner pointers are only compared, never followed.
 */
#include "web/send_turns_windows.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace larkbox::sendTurns {
namespace {

struct Turn final {
  const void* holder = nullptr;
  const void* owner = nullptr;
};

struct Turns final {
  std::mutex lock;
  std::condition_variable freed;
  // One entry per server asked in the process's life: a handful.
  std::map<std::string, Turn> byServer;
};

Turns& turns() {
  static Turns all;
  return all;
}

}  // namespace

std::string keyOf(bool secure, const std::string& host, unsigned short port) {
  // The host goes in as given, so spellings that differ in case get separate turns.
  return (secure ? "https://" : "http://") + host + ":" + std::to_string(port);
}

bool take(const std::string& key, const void* holder, const void* owner,
          const std::function<bool()>& givenUp) {
  Turns& all = turns();
  std::unique_lock<std::mutex> guard(all.lock);
  for (;;) {
    Turn& turn = all.byServer[key];
    if (turn.holder == nullptr || turn.holder == holder) {
      turn = Turn{holder, owner};
      return true;
    }
    // Runs with the lock held, so givenUp must not call back into these functions: the mutex is
    // not recursive.
    if (givenUp()) return false;
    all.freed.wait_for(guard, std::chrono::milliseconds(5));
  }
}

bool tryTake(const std::string& key, const void* holder, const void* owner) {
  Turns& all = turns();
  const std::lock_guard<std::mutex> guard(all.lock);
  Turn& turn = all.byServer[key];
  if (turn.holder != nullptr && turn.holder != holder) return false;
  turn = Turn{holder, owner};
  return true;
}

void release(const std::string& key, const void* holder) {
  Turns& all = turns();
  {
    const std::lock_guard<std::mutex> guard(all.lock);
    const auto found = all.byServer.find(key);
    // After a handOver the turn may already be another holder's, and a late release must leave
    // that one alone.
    if (found == all.byServer.end() || found->second.holder != holder) return;
    found->second = Turn{};
  }
  // Waiters for all servers share this condition variable; waking only one could pick a waiter for
  // another key.
  all.freed.notify_all();
}

const void* handOver(const std::string& key, const void* owner) {
  Turns& all = turns();
  const void* holder = nullptr;
  {
    const std::lock_guard<std::mutex> guard(all.lock);
    const auto found = all.byServer.find(key);
    if (found == all.byServer.end() || found->second.holder == nullptr ||
        found->second.owner != owner) {
      return nullptr;
    }
    holder = found->second.holder;
    found->second = Turn{};
  }
  all.freed.notify_all();
  return holder;
}

}  // namespace larkbox::sendTurns
