/*
 * One freshness test decides both which entries a read may return and which ones the next store
 * drops.
 */
#include "stats/answer_cache.h"

namespace larkbox {

// An entry stored at 0 s still counts at 119 s and is stale at exactly 120 s.
bool AnswerCache::fresh(const Entry& entry, Clock::time_point now) {
  return entry.stored <= now && now - entry.stored < kLifetime;
}

std::optional<AnswerCache::Entry> AnswerCache::find(const std::string& key,
                                                    Clock::time_point now) const {
  const auto found = entries_.find(key);
  if (found == entries_.end() || !fresh(found->second, now)) return std::nullopt;
  return found->second;
}

void AnswerCache::store(const std::string& key, std::string value, Clock::time_point now) {
  std::erase_if(entries_, [now](const auto& item) { return !fresh(item.second, now); });
  entries_[key] = Entry{std::move(value), now};
}

}  // namespace larkbox
