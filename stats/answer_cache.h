// Answers of the official statistics API kept for a short while, so that clicking
// again (or switching between the overview and the squad page) costs no requests: a
// personal key allows only 10 requests a minute.
//
// Only the window's thread touches a cache (it lives in the LookUpSession). Entries
// are plain texts under keys the look-ups make up (an account id under the player's
// name, an answer's body under its request path).
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace larkbox {

class AnswerCache final {
 public:
  using Clock = std::chrono::system_clock;
  // How long an entry is used.
  static constexpr std::chrono::seconds kLifetime{120};

  struct Entry final {
    std::string value;
    Clock::time_point stored;
  };

  // The entry under key when it was stored less than kLifetime before now (and not
  // after now: a clock set back makes it stale rather than young forever); else none.
  std::optional<Entry> find(const std::string& key, Clock::time_point now) const;

  // Stores value under key as of now, replacing an older entry, and drops every entry
  // that is stale by now, so the cache holds only what the last two minutes brought.
  void store(const std::string& key, std::string value, Clock::time_point now);

  // How many entries are held; the tests read it to see stale entries go.
  std::size_t size() const { return entries_.size(); }

 private:
  static bool fresh(const Entry& entry, Clock::time_point now);

  std::map<std::string, Entry> entries_;
};

}  // namespace larkbox
