// What the recent-matches list needs of one match for one player, read from a match
// answer of the official API (GET /shards/<platform>/matches/<id>, a JSON:API
// document):
//
//   data.attributes: createdAt ("2026-01-02T21:14:03Z"), mapName ("Baltic_Main"),
//                    gameMode ("squad-fpp"), matchType ("official", "competitive", ...)
//   included[]:      entries of type "participant", whose attributes.stats hold
//                    playerId (the account id), name, kills, damageDealt,
//                    timeSurvived (seconds) and winPlace; and one entry of type
//                    "roster" per team
//
// It is the facts, not the texts (match_rows.h writes those), so that the match cache
// keeps a match once and the texts follow the player's time zone when shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "web/cancel_token.h"

namespace larkbox {

// How many entries of included[] are looked at. A match of a hundred players has
// about two hundred (participants, rosters, the telemetry asset); a longer list is
// not the API's, and the answer reads as no match.
inline constexpr int kMaxIncludedEntries = 1000;

struct MatchSummary final {
  std::optional<std::int64_t> playedAt;  // createdAt as seconds since 1970-01-01 UTC
  // The API's own words, each empty when the answer holds no plain word there
  // (isPlainApiWord).
  std::string mapName;
  std::string gameMode;
  std::string matchType;
  // Numbers as the answer holds them, each only when a label could show it
  // (finite, within kLargestFigure of pubg_figures.h).
  std::optional<double> place;  // winPlace
  int teams = 0;                // roster entries
  std::optional<double> kills;
  std::optional<double> damage;    // damageDealt
  std::optional<double> survived;  // timeSurvived, seconds
  friend bool operator==(const MatchSummary&, const MatchSummary&) = default;
};

// The player's summary of one match: the first participant whose stats.playerId is
// accountId. Nothing when no participant is the player, when included[] has more than
// kMaxIncludedEntries entries, for a body that is not a JSON document, and when
// cancel fires while the entries are read. A member missing or of another kind leaves
// its field empty.
std::optional<MatchSummary> readMatchSummary(const std::string& matchBody,
                                             std::string_view accountId,
                                             const CancelToken* cancel = nullptr);

// A word of the API that may be kept and shown as it stands: 1 to 40 letters, digits,
// "_", "-" and ".". Anything else (blanks, tabs, line breaks, other bytes) would let
// an answer write into the window or the cache file as it pleases.
bool isPlainApiWord(std::string_view word);

// An RFC 3339 time as the API writes it, "YYYY-MM-DDTHH:MM:SS" with optional
// fractional seconds (dropped) and "Z" or an offset "+HH:MM" / "-HH:MM", as seconds
// since 1970-01-01 UTC. A lower-case "t" or "z" is accepted too. Nothing for any
// other form, a field out of its range (month 13, day 31 of April, hour 24, second
// 61), or a year before 1970 or after 9999.
std::optional<std::int64_t> apiTimeSeconds(std::string_view text);

}  // namespace larkbox
