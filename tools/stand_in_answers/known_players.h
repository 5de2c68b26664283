// The players the local statistics service knows, with their overview and squad
// records in the service's own JSON shape.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkbox::tools {

struct KnownPlayer {
  std::string_view name;        // GBK bytes, as the program sends them
  std::string_view utf8Name;    // the same name for people
  std::string_view avatarHash;  // sub-folder "/" 40-hex name; the build draws its JPEG
  std::string overviewDetail;   // the object under data.detail, avatar URL left as @IMAGE_HOST@
  std::string squadDetail;
};

const std::vector<KnownPlayer>& knownPlayers();
const KnownPlayer* findPlayer(std::string_view gbkName);

// Whole response bodies. The service answers JSONP with an empty callback, so every
// body is the JSON value in "(" and ")".
std::string overviewBody(const KnownPlayer& player, std::string_view imageHost);
std::string squadBody(const KnownPlayer& player);
std::string unknownPlayerBody();

// The name that makes the service answer with a proxy's HTML error page instead of
// JSON, for trying what the program does with a body that is not JSON.
inline constexpr std::string_view kBrokenAnswerName = "bad-gateway";
std::string brokenAnswerBody();

}  // namespace larkbox::tools
