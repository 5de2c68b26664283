/*
 * Walks the match references of a player search by building a path for each index, and keeps the
 * plain, unrepeated ids in the order they stand; an id can then be made into a request path.
 */
#include "stats/match_list.h"

#include <algorithm>
#include <optional>

#include "stats/api_document.h"
#include "stats/pubg_api.h"

namespace larkbox {

std::vector<std::string> recentMatchIds(const std::string& playersBody, std::size_t most,
                                        const CancelToken* cancel) {
  constexpr char kMatches[] = "data[0].relationships.matches.data";
  std::vector<std::string> ids;
  if (most == 0) return ids;
  ApiDocument players(playersBody);
  const int count = std::min(players.count(kMatches), kMaxMatchReferences);
  for (int i = 0; i < count && ids.size() < most; ++i) {
    if (cancel != nullptr && cancel->cancelled()) break;
    const std::string reference = std::string(kMatches) + "[" + std::to_string(i) + "]";
    // A reference without a type gives an empty optional, which equals no word, so it is skipped
    // too.
    if (players.text(reference + ".type") != std::optional<std::string>("match")) continue;
    std::optional<std::string> id = players.text(reference + ".id");
    if (!id || !isPlainApiId(*id) || std::find(ids.begin(), ids.end(), *id) != ids.end()) continue;
    ids.push_back(std::move(*id));
  }
  return ids;
}

std::string matchPath(const Text& platform, std::string_view matchId) {
  // The id is joined as it stands, without escaping, hence the need for a plain one.
  return "/shards/" + platform.str() + "/matches/" + std::string(matchId);
}

}  // namespace larkbox
