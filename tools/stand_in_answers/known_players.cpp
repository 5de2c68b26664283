/*
 * Keeps a fixed table of player records and turns them into complete response bodies. Each record
 * holds two JSON objects as text, with the marker @AVATAR@ where an avatar URL belongs. A caller
 * finds a player by the bytes of the name and then asks for the overview or the squad body, which
 * fills or removes the marker in a copy and puts the result into a common status envelope. The
 * table is built on first use and is const from then on, so lookups can hand out pointers into it.
 */
#include "tools/stand_in_answers/known_players.h"

namespace larkbox::tools {
namespace {

// The sought text must not be empty: an empty one is found at every position, and the loop would
// not end.
std::string replaceAll(std::string text, std::string_view sought, std::string_view replacement) {
  // The search resumes behind the inserted text, because a replacement may contain what is sought.
  // Turning "/" into "\/" in "a/b" inserts at 1 and goes on at 3, the "b"; resuming at 1 would
  // find the new slash again without end.
  for (std::size_t at = text.find(sought); at != std::string::npos;
       at = text.find(sought, at + replacement.size())) {
    text.replace(at, sought.size(), replacement);
  }
  return text;
}

// The image network writes avatar URLs as JSON strings, every slash escaped.
std::string escapedAvatarUrl(std::string_view imageHost, std::string_view hash) {
  std::string url = "https://" + std::string(imageHost) + "/steamcommunity/public/images/avatars/" +
                    std::string(hash) + ".jpg";
  // Escaping comes after the URL is joined, so the slash between sub-folder and name inside the
  // hash is escaped too.
  return replaceAll(std::move(url), "/", "\\/");
}

// The values follow the member order of KnownPlayer. In each record Losses is RoundsPlayed minus
// Wins, as in 152 - 9 = 143, and the sub-folder of the avatar repeats the first two digits of its
// name, which avatarFileName insists on.
std::vector<KnownPlayer> makePlayers() {
  std::vector<KnownPlayer> players;
  players.push_back(KnownPlayer{
      "LarkHunter", "LarkHunter", "3b/3b7f8d46d541e7a78a3320f5d0c77cdd247659d5",
      R"({"nickname":"LarkHunter","region":"as","season":"2017-pre5","mode":"all","avatar":"@AVATAR@",)"
      R"("baseInfo":{"RoundsPlayed":152,"Wins":9,"Top10s":47,"Kills":312,"Losses":143,"KillDeathRatio":2.18,)"
      R"("HeadshotKills":61,"DamagePg":231.7,"TimeSurvivedPg":1004.3},)"
      R"("baseData":{"best":{"rank":{"value":37,"label":"Best Rank"},"rating":{"value":1834.52,"label":"Best Rating"},)"
      R"("wins":{"value":9,"label":"Wins"},"maxKills":{"value":11,"label":"Most Kills"}}},)"
      R"("LastUpdated":"2017-12-03 21:14:08"})",
      R"({"nickname":"LarkHunter","region":"as","season":"2017-pre5","mode":"squad","avatar":"@AVATAR@",)"
      R"("baseInfo":{"RoundsPlayed":64,"Wins":5,"Top10s":23,"Kills":132,"Losses":59,"KillDeathRatio":2.5,)"
      R"("HeadshotKills":27,"DamagePg":254.12,"TimeSurvivedPg":1122.8},)"
      R"("baseData":{"best":{"rank":{"value":52,"label":"Best Rank"},"rating":{"value":1702.4,"label":"Best Rating"},)"
      R"("wins":{"value":5,"label":"Wins"},"maxKills":{"value":9,"label":"Most Kills"}}},)"
      R"("LastUpdated":"2017-12-03 21:14:08"})"});
  // A record without a win, so Losses equals RoundsPlayed; its squad ratio, 4 / 12, is written
  // with sixteen decimals.
  players.push_back(KnownPlayer{
      "quiet_fox", "quiet_fox", "23/237e86cfe659fa9e481f3708eb5a217c4260a7c6",
      R"({"nickname":"quiet_fox","region":"as","season":"2017-pre5","mode":"all","avatar":"@AVATAR@",)"
      R"("baseInfo":{"RoundsPlayed":31,"Wins":0,"Top10s":6,"Kills":14,"Losses":31,"KillDeathRatio":0.45,)"
      R"("HeadshotKills":3,"DamagePg":88.25,"TimeSurvivedPg":512.6},)"
      R"("baseData":{"best":{"rank":{"value":412,"label":"Best Rank"},"rating":{"value":1203.75,"label":"Best Rating"},)"
      R"("wins":{"value":0,"label":"Wins"},"maxKills":{"value":3,"label":"Most Kills"}}},)"
      R"("LastUpdated":"2017-12-02 09:41:55"})",
      R"({"nickname":"quiet_fox","region":"as","season":"2017-pre5","mode":"squad","avatar":"@AVATAR@",)"
      R"("baseInfo":{"RoundsPlayed":12,"Wins":0,"Top10s":2,"Kills":4,"Losses":12,"KillDeathRatio":0.3333333333333333,)"
      R"("HeadshotKills":1,"DamagePg":70.5,"TimeSurvivedPg":430.2},)"
      R"("baseData":{"best":{"rank":{"value":530,"label":"Best Rank"},"rating":{"value":1150,"label":"Best Rating"},)"
      R"("wins":{"value":0,"label":"Wins"},"maxKills":{"value":2,"label":"Most Kills"}}},)"
      R"("LastUpdated":"2017-12-02 09:41:55"})"});
  // "雪夜狼" in GBK, as the window sends a Chinese name.
  players.push_back(KnownPlayer{
      "\xD1\xA9\xD2\xB9\xC0\xC7", "雪夜狼", "ff/ff07651246d590939e5835737fbb61af627b1ddc",
      R"({"nickname":"\u96ea\u591c\u72fc","region":"as","season":"2017-pre5","mode":"all","avatar":"@AVATAR@",)"
      R"("baseInfo":{"RoundsPlayed":1208,"Wins":143,"Top10s":512,"Kills":4876,"Losses":1065,"KillDeathRatio":4.58,)"
      R"("HeadshotKills":1402,"DamagePg":402.9,"TimeSurvivedPg":1350.4},)"
      R"("baseData":{"best":{"rank":{"value":3,"label":"Best Rank"},"rating":{"value":2461.08,"label":"Best Rating"},)"
      R"("wins":{"value":143,"label":"Wins"},"maxKills":{"value":21,"label":"Most Kills"}}},)"
      R"("LastUpdated":"2017-12-03 23:58:30"})",
      R"({"nickname":"\u96ea\u591c\u72fc","region":"as","season":"2017-pre5","mode":"squad","avatar":"@AVATAR@",)"
      R"("baseInfo":{"RoundsPlayed":587,"Wins":88,"Top10s":301,"Kills":2533,"Losses":499,"KillDeathRatio":5.076152304609218,)"
      R"("HeadshotKills":744,"DamagePg":455.31,"TimeSurvivedPg":1402.7},)"
      R"("baseData":{"best":{"rank":{"value":1,"label":"Best Rank"},"rating":{"value":2519.5,"label":"Best Rating"},)"
      R"("wins":{"value":88,"label":"Wins"},"maxKills":{"value":19,"label":"Most Kills"}}},)"
      R"("LastUpdated":"2017-12-03 23:58:30"})"});
  return players;
}

// The detail must be a JSON value already, as it is spliced in unchanged. The closing text ends
// the data object, the outer object and the JSONP parenthesis, in that order.
std::string wrap(const std::string& detail) {
  return R"(({"status":"ok","code":0,"data":{"detail":)" + detail + "}})";
}

}  // namespace

// The local static is initialised once even when several server threads call first at the same
// time, and its elements keep their addresses until the program ends.
const std::vector<KnownPlayer>& knownPlayers() {
  static const std::vector<KnownPlayer> players = makePlayers();
  return players;
}

// Names are compared byte for byte, so case matters and the UTF-8 spelling of a Chinese name finds
// nothing. The caller does not own the result, which is null for an unknown name.
const KnownPlayer* findPlayer(std::string_view gbkName) {
  for (const KnownPlayer& player : knownPlayers()) {
    if (player.name == gbkName) return &player;
  }
  return nullptr;
}

// The host goes into the URL as given, so it has to carry the port when that is not the default
// one.
std::string overviewBody(const KnownPlayer& player, std::string_view imageHost) {
  return wrap(replaceAll(player.overviewDetail, "@AVATAR@",
                         escapedAvatarUrl(imageHost, player.avatarHash)));
}

std::string squadBody(const KnownPlayer& player) {
  // The squad query answers without an avatar URL.
  return wrap(replaceAll(player.squadDetail, "@AVATAR@", ""));
}

// The failure is told inside the JSON, in the same parentheses as a success, but with null where a
// success has its data object.
std::string unknownPlayerBody() {
  return R"(({"status":"fail","code":404,"msg":"player not found","data":null}))";
}

std::string brokenAnswerBody() {
  return "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n"
         "<center><h1>502 Bad Gateway</h1></center>\r\n</body>\r\n</html>\r\n";
}

}  // namespace larkbox::tools
