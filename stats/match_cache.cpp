#include "stats/match_cache.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "stats/program_data_file.h"
#include "stats/pubg_api.h"
#include "stats/pubg_figures.h"

namespace larkbox {
namespace {

constexpr char kFileName[] = "match-summaries.txt";
constexpr char kFirstLine[] = "larkbox match summaries 1";
// match id, account id, createdAt, map, game mode, match type, place, teams, kills,
// damage, time survived; an empty field is a value the summary does not hold.
constexpr std::size_t kFields = 11;

bool showable(double value) { return std::isfinite(value) && std::fabs(value) <= kLargestFigure; }

std::string numberField(const std::optional<double>& value) {
  if (!value || !showable(*value)) return {};
  char text[32];
  // The shortest text that reads back as the same double.
  const auto [end, error] = std::to_chars(text, text + sizeof text, *value);
  return error == std::errc() ? std::string(text, end) : std::string();
}

template <typename Number>
std::optional<Number> parsedField(const std::string& field) {
  Number value{};
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (field.empty() || error != std::errc() || end != field.data() + field.size())
    return std::nullopt;
  return value;
}

// A number field: empty for none, else a number a label can show (nothing at all when
// it is neither, so that the line is skipped).
std::optional<std::optional<double>> figureField(const std::string& field) {
  if (field.empty()) return std::optional<double>();
  const std::optional<double> value = parsedField<double>(field);
  if (!value || !showable(*value)) return std::nullopt;
  return value;
}

std::string plainWordOrEmpty(std::string_view word) {
  return isPlainApiWord(word) ? std::string(word) : std::string();
}

DataFileRecord recordOf(std::string_view matchId, std::string_view accountId,
                        const MatchSummary& s) {
  return {std::string(matchId),
          std::string(accountId),
          s.playedAt ? std::to_string(*s.playedAt) : std::string(),
          plainWordOrEmpty(s.mapName),
          plainWordOrEmpty(s.gameMode),
          plainWordOrEmpty(s.matchType),
          numberField(s.place),
          std::to_string(s.teams >= 0 && s.teams <= kMaxIncludedEntries ? s.teams : 0),
          numberField(s.kills),
          numberField(s.damage),
          numberField(s.survived)};
}

std::size_t lineBytes(const DataFileRecord& record) {
  std::size_t bytes = record.size();  // the tabs between the fields and the line break
  for (const std::string& field : record) bytes += field.size();
  return bytes;
}

// The summary of a record, or nothing when any field is not what recordOf writes.
std::optional<MatchSummary> summaryOf(const DataFileRecord& r) {
  if (!isPlainApiId(r[0]) || !isPlainApiId(r[1])) return std::nullopt;
  MatchSummary s;
  if (!r[2].empty() && !(s.playedAt = parsedField<std::int64_t>(r[2]))) return std::nullopt;
  for (const std::size_t word : {3, 4, 5}) {
    if (!r[word].empty() && !isPlainApiWord(r[word])) return std::nullopt;
  }
  s.mapName = r[3];
  s.gameMode = r[4];
  s.matchType = r[5];
  const std::optional<int> teams = parsedField<int>(r[7]);
  if (!teams || *teams < 0 || *teams > kMaxIncludedEntries) return std::nullopt;
  s.teams = *teams;
  const auto place = figureField(r[6]);
  const auto kills = figureField(r[8]);
  const auto damage = figureField(r[9]);
  const auto survived = figureField(r[10]);
  if (!place || !kills || !damage || !survived) return std::nullopt;
  s.place = *place;
  s.kills = *kills;
  s.damage = *damage;
  s.survived = *survived;
  return s;
}

constexpr std::size_t kFirstLineBytes = sizeof kFirstLine;  // with its line break

}  // namespace

MatchCache MatchCache::read(const Text& dataFolder) {
  MatchCache cache;
  const std::optional<std::string> text =
      readProgramDataFile(dataFolder, kFileName, kMaxMatchCacheBytes);
  if (!text) return cache;
  const std::vector<DataFileRecord> records = readDataFileRecords(*text, kFirstLine, kFields);
  // The newest line of each key, newest first, as far as the bounds allow.
  std::unordered_set<std::string> seen;
  std::size_t bytes = kFirstLineBytes;
  for (auto record = records.rbegin(); record != records.rend(); ++record) {
    if (cache.entries_.size() == kMaxCachedMatches) break;
    const std::optional<MatchSummary> summary = summaryOf(*record);
    if (!summary || !seen.insert((*record)[0] + '\t' + (*record)[1]).second) continue;
    const std::size_t line = lineBytes(*record);
    if (bytes + line > kMaxMatchCacheBytes) break;
    bytes += line;
    cache.entries_.push_back(Entry{(*record)[0], (*record)[1], *summary, line});
  }
  std::reverse(cache.entries_.begin(), cache.entries_.end());
  cache.textBytes_ = bytes - kFirstLineBytes;
  return cache;
}

bool MatchCache::write(const Text& dataFolder) const {
  std::vector<DataFileRecord> records;
  records.reserve(entries_.size());
  for (const Entry& entry : entries_)
    records.push_back(recordOf(entry.matchId, entry.accountId, entry.summary));
  return writeProgramDataFile(dataFolder, kFileName, dataFileText(kFirstLine, records));
}

std::optional<MatchSummary> MatchCache::find(std::string_view matchId,
                                             std::string_view accountId) const {
  for (const Entry& entry : entries_) {
    if (entry.matchId == matchId && entry.accountId == accountId) return entry.summary;
  }
  return std::nullopt;
}

void MatchCache::add(std::string_view matchId, std::string_view accountId,
                     const MatchSummary& summary) {
  if (!isPlainApiId(matchId) || !isPlainApiId(accountId)) return;
  const auto same = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.matchId == matchId && entry.accountId == accountId;
  });
  if (same != entries_.end()) {
    textBytes_ -= same->lineBytes;
    entries_.erase(same);
  }
  const DataFileRecord record = recordOf(matchId, accountId, summary);
  // What is kept is what the file will say (summaryOf reads every record recordOf writes).
  std::optional<MatchSummary> kept = summaryOf(record);
  if (!kept) return;
  entries_.push_back(Entry{record[0], record[1], std::move(*kept), lineBytes(record)});
  textBytes_ += entries_.back().lineBytes;
  keepWithinBounds();
}

void MatchCache::keepWithinBounds() {
  std::size_t drop = 0;
  std::size_t bytes = kFirstLineBytes + textBytes_;
  while (drop < entries_.size() &&
         (entries_.size() - drop > kMaxCachedMatches || bytes > kMaxMatchCacheBytes)) {
    bytes -= entries_[drop].lineBytes;
    ++drop;
  }
  entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(drop));
  textBytes_ = bytes - kFirstLineBytes;
}

}  // namespace larkbox
