// The current season of each platform, kept across runs and asked again at most once
// a day: the season list costs a rate-limited request, and a season lasts about two
// months.
//
// What the look-ups need of a season list (GET /shards/<platform>/seasons) is the id
// of the current season (currentSeasonId, pubg_figures.h), or that none is current.
// That is kept with the time the list was fetched, one line per platform, in
// <data folder>\larkbox\seasons.txt (program_data_file.h). A value, like MatchCache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace larkbox {

// How long a fetched season list counts: a day.
inline constexpr std::int64_t kSeasonListLifetimeSeconds = 24 * 60 * 60;
// Platforms kept at most (the API has a handful of shards); the oldest fetch goes.
inline constexpr std::size_t kMaxSeasonPlatforms = 16;

class SeasonCache final {
 public:
  // The seasons of the file under dataFolder; what can be read is read, as
  // MatchCache::read does (a line needs a plain platform word, a whole number of
  // seconds and an empty or plain season id).
  static SeasonCache read(const Text& dataFolder);

  // Writes the file (atomically, flushed); false when it could not be written.
  bool write(const Text& dataFolder) const;

  // The current season fetched for the platform: "" when none was current. Nothing
  // when none is kept, or when it was fetched kSeasonListLifetimeSeconds or more
  // before now, or after now (a clock set back: the age cannot be told). now and the
  // fetch times are seconds since 1970-01-01 UTC.
  std::optional<std::string> currentSeason(std::string_view platform, std::int64_t now) const;

  // Keeps what a season list fetched at fetchedAt said for the platform, replacing what
  // was kept for it. A platform that is not a plain word (isPlainApiWord) or a season
  // id that is neither empty nor plain (isPlainApiId) is not kept.
  void store(std::string_view platform, std::string_view seasonId, std::int64_t fetchedAt);

 private:
  struct Entry {
    std::string platform;
    std::string seasonId;
    std::int64_t fetchedAt = 0;
  };
  std::vector<Entry> entries_;  // oldest fetch first
};

}  // namespace larkbox
