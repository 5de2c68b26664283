/*
 * Chooses the answer to a statistics query and maps avatar paths to file names, without touching a
 * socket or the disk. A missing nickname counts as an empty one.
 */
#include "tools/stand_in_answers/service_answers.h"

#include <regex>

#include "tools/stand_in_answers/known_players.h"
#include "tools/stand_in_answers/query_text.h"

namespace larkbox::tools {

StandInAnswer statisticsAnswer(std::string_view target, std::string_view imageHost) {
  const QueryItems query = queryItems(target);
  const std::string* nickname = queryValue(query, "nickname");
  const std::string name = nickname != nullptr ? *nickname : std::string();
  // Checked before the lookup, because this name is not in the player table and would otherwise
  // get the JSON error record.
  if (name == kBrokenAnswerName) return {502, "text/html", brokenAnswerBody()};
  constexpr char kJavaScript[] = "text/javascript; charset=utf-8";
  const KnownPlayer* player = findPlayer(name);
  if (player == nullptr) return {200, kJavaScript, unknownPlayerBody()};
  const std::string* type = queryValue(query, "type");
  // Any other type, or none, falls through to the overview.
  if (type != nullptr && *type == "squad") return {200, kJavaScript, squadBody(*player)};
  return {200, kJavaScript, overviewBody(*player, imageHost)};
}

std::optional<std::string> avatarFileName(std::string_view path) {
  static const std::regex route(
      R"(/steamcommunity/public/images/avatars/([0-9a-f]{2})/([0-9a-f]{40})(?:_full|_medium)?\.jpg)");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_match(path.begin(), path.end(), match, route)) return std::nullopt;
  const std::string name = match[2];
  // The folder must repeat the name's first two digits: "3b/3b7f..." passes, "3c/3b7f..." does
  // not.
  if (name.compare(0, 2, match[1].str()) != 0) return std::nullopt;
  // All sizes share the one "_full" file.
  return name + "_full.jpg";
}

StandInAnswer notFoundAnswer() {
  return {404, "text/html",
          "<html>\r\n<head><title>404 Not Found</title></head>\r\n<body>\r\n"
          "<center><h1>404 Not Found</h1></center>\r\n</body>\r\n</html>\r\n"};
}

}  // namespace larkbox::tools
