// The player's matches already summed up, kept across runs: matches never change once
// played, so a repeat look-up asks the API only for the matches it has not seen.
//
// One summary (match_summary.h) per match id and account id, in
// <data folder>\larkbox\match-summaries.txt (program_data_file.h), in the order they
// were added, the newest last. The file is small and bounded: at most kMaxCachedMatches
// summaries and kMaxMatchCacheBytes of text; adding past either drops the oldest. A
// look-up adds eight at most, so 2000 hold the lists of 250 players, which is weeks of
// looking up teammates, while the API lists a match for 14 days only; a file that size
// is read and parsed in about a millisecond.
//
// A value: reading and writing are explicit, and nothing here is shared between
// threads. A second program writing the file at the same moment may win; its summaries
// replace these, which costs requests, never a wrong row.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stats/match_summary.h"
#include "text/text.h"

namespace larkbox {

inline constexpr std::size_t kMaxCachedMatches = 2000;
inline constexpr std::size_t kMaxMatchCacheBytes = 512 * 1024;

class MatchCache final {
 public:
  // The summaries of the file under dataFolder. Whatever the file holds, what can be
  // read is read: a missing, unreadable or oversized file (more than
  // kMaxMatchCacheBytes), or one whose first line is not this format's, gives an empty
  // cache; a line that is not a whole summary (a torn last line, damage, a non-plain
  // id or word, a number a label could not show) is skipped. Only the newest
  // kMaxCachedMatches are kept, and a repeated key keeps its last line.
  static MatchCache read(const Text& dataFolder);

  // Writes every summary to the file (program_data_file.h: atomically, flushed).
  // False when the file could not be written; it is then as it was.
  bool write(const Text& dataFolder) const;

  // The summary of the match for that player, if kept.
  std::optional<MatchSummary> find(std::string_view matchId, std::string_view accountId) const;

  // Keeps the summary as the newest, replacing one of the same key, then drops the
  // oldest while more than kMaxCachedMatches are kept or their text would pass
  // kMaxMatchCacheBytes. Ids that are not plain (isPlainApiId, pubg_api.h) are not
  // kept; what the summary holds is kept as the file can say it: a word that is not
  // plain, a number a label could not show and a count of teams outside 0 to
  // kMaxIncludedEntries become empty ones (teams 0).
  void add(std::string_view matchId, std::string_view accountId, const MatchSummary& summary);

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string matchId;
    std::string accountId;
    MatchSummary summary;
    std::size_t lineBytes = 0;  // of its line in the file
  };
  void keepWithinBounds();

  std::vector<Entry> entries_;  // oldest first
  std::size_t textBytes_ = 0;   // of the entries' lines
};

}  // namespace larkbox
