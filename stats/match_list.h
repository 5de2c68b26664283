// Which matches the overview's list asks for: the ids the player search already holds,
// and the request path of one match.
//
// The player search (GET /shards/<platform>/players?filter[playerNames]=...) lists,
// in data[0].relationships.matches.data, the player's matches of the last 14 days,
// newest first. GET /shards/<platform>/matches/<id> needs no key and is not
// rate-limited; its answer is several hundred kB of JSON (a tenth of that gzipped).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"
#include "web/cancel_token.h"

namespace larkbox {

// How many matches the list shows, newest first.
inline constexpr std::size_t kListedMatches = 8;

// The most body bytes kept of a match answer, after decoding: a few times the
// largest the API sends for a match of a hundred players. A longer answer is cut
// there, which makes the exchange a failed one (the row is left out).
inline constexpr std::size_t kMaxMatchAnswerBytes = std::size_t{2} * 1024 * 1024;

// How many match references of a player search are looked at. The API lists the
// matches of 14 days; a longer list is not its own, and is read only so far.
inline constexpr int kMaxMatchReferences = 1000;

// The ids of the first player's recent matches, in the answer's order (newest first),
// at most `most` of them. References that are not of type "match" or whose id is not
// a plain id (isPlainApiId, pubg_api.h: never "." or "..") are skipped, as are
// repeated ids. Empty for an answer without such a list, an empty list, a body that is
// not JSON, and when no plain id is among the first kMaxMatchReferences references.
// When cancel fires while the list is read, the ids found so far.
std::vector<std::string> recentMatchIds(const std::string& playersBody,
                                        std::size_t most = kListedMatches,
                                        const CancelToken* cancel = nullptr);

// "/shards/<platform>/matches/<matchId>"; matchId must be a plain id.
std::string matchPath(const Text& platform, std::string_view matchId);

}  // namespace larkbox
