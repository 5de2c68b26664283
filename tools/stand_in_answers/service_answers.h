// What the stand-in of the statistics service of the old kind answers, without a
// server: the statistics query on plain HTTP and the avatars on HTTPS. The service
// (tools/stats_service) and the tests' in-process stand-ins both answer with these.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace larkbox::tools {

struct StandInAnswer {
  int status = 200;
  std::string contentType;
  std::string body;
};

inline constexpr std::string_view kStatisticsPath = "/pubgx/ajax2";

// GET /pubgx/ajax2?...&nickname=<name>[&type=squad]...: the known player's overview
// or squad record (known_players.h) as JSONP with an empty callback, its avatar URL
// naming imageHost; an error record for any other name; a proxy's 502 page for
// kBrokenAnswerName.
StandInAnswer statisticsAnswer(std::string_view target, std::string_view imageHost);

// The file name of the avatar a path asks for
// ("/steamcommunity/public/images/avatars/<2 hex>/<40 hex>[_full|_medium].jpg", the two
// digits the name's first two): "<40 hex>_full.jpg"; nothing for any other path.
std::optional<std::string> avatarFileName(std::string_view path);

// The 404 page both servers give for anything else.
StandInAnswer notFoundAnswer();

}  // namespace larkbox::tools
