/*
 * Holds one season id per platform in memory and moves the set to and from a small text file. read
 * passes the lines through store, so they meet the same checks, replacement and size limit as a
 * freshly fetched season. currentSeason judges age only when asked, so a stale entry stays until
 * it is replaced or pushed out.
 */
#include "stats/season_cache.h"

#include <algorithm>
#include <charconv>

#include "stats/match_summary.h"
#include "stats/program_data_file.h"
#include "stats/pubg_api.h"

namespace larkbox {
namespace {

constexpr char kFileName[] = "seasons.txt";
constexpr char kFirstLine[] = "larkbox seasons 1";
// platform, fetch time, current season id (empty: none current)
constexpr std::size_t kFields = 3;
// Far more than the few lines this file holds; a larger file is not one of ours.
constexpr std::uint64_t kMostFileBytes = 64 * 1024;

std::optional<std::int64_t> secondsField(const std::string& field) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (field.empty() || error != std::errc() || end != field.data() + field.size())
    return std::nullopt;
  return value;
}

bool keepable(std::string_view platform, std::string_view seasonId) {
  return isPlainApiWord(platform) && (seasonId.empty() || isPlainApiId(seasonId));
}

}  // namespace

SeasonCache SeasonCache::read(const Text& dataFolder) {
  SeasonCache cache;
  const std::optional<std::string> text =
      readProgramDataFile(dataFolder, kFileName, kMostFileBytes);
  if (!text) return cache;
  for (const DataFileRecord& record : readDataFileRecords(*text, kFirstLine, kFields)) {
    const std::optional<std::int64_t> fetchedAt = secondsField(record[1]);
    // A line with an unreadable time is skipped and the rest still load; of two lines for one
    // platform the later one wins, whatever their times.
    if (fetchedAt) cache.store(record[0], record[2], *fetchedAt);
  }
  return cache;
}

bool SeasonCache::write(const Text& dataFolder) const {
  std::vector<DataFileRecord> records;
  for (const Entry& entry : entries_)
    records.push_back({entry.platform, std::to_string(entry.fetchedAt), entry.seasonId});
  return writeProgramDataFile(dataFolder, kFileName, dataFileText(kFirstLine, records));
}

std::optional<std::string> SeasonCache::currentSeason(std::string_view platform,
                                                      std::int64_t now) const {
  for (const Entry& entry : entries_) {
    if (entry.platform != platform) continue;
    // Written so that neither side can overflow, whatever the file said.
    const bool fresh = entry.fetchedAt <= now && now - kSeasonListLifetimeSeconds < entry.fetchedAt;
    // store leaves at most one entry per platform, so this one decides. Fetched at 1000, it counts
    // up to 87399 but not at 87400.
    return fresh ? std::optional<std::string>(entry.seasonId) : std::nullopt;
  }
  return std::nullopt;
}

void SeasonCache::store(std::string_view platform, std::string_view seasonId,
                        std::int64_t fetchedAt) {
  // Turned away before the erase, so a bad value leaves the platform's earlier entry in place.
  if (!keepable(platform, seasonId)) return;
  std::erase_if(entries_, [&](const Entry& entry) { return entry.platform == platform; });
  // Inserting before the first later fetch keeps the order without a sort: 200 goes between 100
  // and 300.
  const auto place = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& entry) { return entry.fetchedAt > fetchedAt; });
  entries_.insert(place, Entry{std::string(platform), std::string(seasonId), fetchedAt});
  // Each call adds one entry at most, so dropping the front one is enough.
  if (entries_.size() > kMaxSeasonPlatforms) entries_.erase(entries_.begin());
}

}  // namespace larkbox
