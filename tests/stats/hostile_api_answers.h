// Hostile answers of the official API and of a statistics service of the old kind, for
// the window tests of both platforms and the hostile-answers measure: answers far
// larger than any real one, lists far longer, numbers no label can show, a reset time
// centuries away, a redirect that would choose where the key goes. Served by the tests'
// raw servers (tests/web/test_servers.h), over HTTPS through the TLS front for the API.
//
// Each API case answers the player search with one player, "account.hostile", and the
// other requests of a look-up by their paths; the look-up is of the name in kHostileName.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "stats/program_constants.h"
#include "tests/web/test_servers.h"

namespace larkbox::testing {

inline constexpr char kHostileName[] = "Hostile";
inline constexpr char kHostileSearch[] = "/shards/steam/players";
inline constexpr char kHostileLifetime[] = "/shards/steam/players/account.hostile/seasons/lifetime";
inline constexpr char kHostileSeasons[] = "/shards/steam/seasons";
inline constexpr char kHostileRanked[] =
    "/shards/steam/players/account.hostile/seasons/season.current/ranked";
inline constexpr char kUnreachableMessage[] = "无法连接到数据服务";

// {"data":[{},{},...]} of about `bytes` bytes.
inline std::string emptyObjects(std::size_t bytes) {
  std::string body = R"({"data":[)";
  body.reserve(bytes + 16);
  while (body.size() + 3 < bytes) body += "{},";
  body += "{}]}";
  return body;
}

inline std::string lifetimeOf(const std::string& modeMembers) {
  std::string modes;
  for (const char* mode : {"solo", "solo-fpp", "duo", "duo-fpp", "squad", "squad-fpp"}) {
    if (!modes.empty()) modes += ",";
    modes += std::string("\"") + mode + "\":{" + modeMembers + "}";
  }
  return R"({"data":{"type":"playerSeason","attributes":{"gameModeStats":{)" + modes + "}}}}";
}

inline Route jsonAnswer(std::string body, std::vector<std::string> lines = {}) {
  lines.push_back("Content-Type: application/vnd.api+json");
  return respond(httpResponse(200, "OK", lines, body));
}

struct HostileApiCase final {
  const char* name;
  std::map<std::string, Route> routes;
  // What the look-up shows: a message box (UTF-8), or, when empty, these figures.
  std::string message;
  std::vector<std::string> overview;  // Rounds, Wins, Top10s, Kills, BestRank, BestRating
};

// The overview of a normal player, as the cases that still show figures give it.
inline std::map<std::string, Route> plainPlayer() {
  return {
      {kHostileSearch, jsonAnswer(R"({"data":[{"type":"player","id":"account.hostile"}]})")},
      {kHostileLifetime,
       jsonAnswer(lifetimeOf(R"("roundsPlayed":2,"wins":1,"top10s":1,"kills":3)"))},
      {kHostileSeasons,
       jsonAnswer(
           R"({"data":[{"type":"season","id":"season.current","attributes":{"isCurrentSeason":true}}]})")},
      {kHostileRanked, jsonAnswer(R"({"data":{"attributes":{"rankedGameModeStats":{}}}})")},
  };
}

// Just under the exchange's own body limit (16 MiB), so that only the caps of the
// look-ups cut it.
inline constexpr std::size_t kLargestExchangeAnswer = 16 * 1024 * 1024 - 256;

inline std::vector<HostileApiCase> hostileApiCases() {
  std::vector<HostileApiCase> cases;
  const auto with = [](const char* path, Route route) {
    std::map<std::string, Route> routes = plainPlayer();
    routes[path] = std::move(route);
    return routes;
  };
  cases.push_back({"a 16 MiB lifetime answer of empty objects",
                   with(kHostileLifetime, jsonAnswer(emptyObjects(kLargestExchangeAnswer))),
                   kUnreachableMessage,
                   {}});
  cases.push_back({"a 16 MiB ranked answer of empty objects",
                   with(kHostileRanked, jsonAnswer(emptyObjects(kLargestExchangeAnswer))),
                   kUnreachableMessage,
                   {}});
  cases.push_back({"a 1 MB season list of 500k entries",
                   with(kHostileSeasons, jsonAnswer(emptyObjects(1000 * 1000))),
                   kUnreachableMessage,
                   {}});
  cases.push_back({"a season list of 150k entries, under the cap",
                   with(kHostileSeasons, jsonAnswer(emptyObjects(450 * 1024))),
                   "",
                   {"12", "6", "6", "18", "-", "-"}});
  cases.push_back(
      {"a redirect that would choose where the key goes",
       with(kHostileSearch,
            respond(httpResponse(302, "Found", {"Location: /internal/admin?steal=1"}, ""))),
       kUnreachableMessage,
       {}});
  cases.push_back({"numbers no label can show",
                   with(kHostileLifetime,
                        jsonAnswer(lifetimeOf(
                            R"("roundsPlayed":1e308,"wins":1e308,"top10s":-1e308,"kills":1e12)"))),
                   "",
                   {"-", "-", "-", "6000000000000", "-", "-"}});
  cases.push_back({"a 429 whose reset is centuries away",
                   with(kHostileSearch,
                        respond(httpResponse(429, "Too Many Requests",
                                             {"X-RateLimit-Reset: 9223372036854775807"}, "{}"))),
                   "查询太频繁，请3600秒后再试",
                   {}});
  return cases;
}

// A statistics answer of the old kind far larger than any real one, just under the
// exchange's body limit: empty objects, then the figures at its very end.
inline std::string hugeServiceAnswer() {
  const std::string figures = R"("data":{"detail":{"baseInfo":{"RoundsPlayed":152,"Wins":9}}}}))";
  std::string body = R"(({"pad":[)";
  body.reserve(kLargestExchangeAnswer);
  while (body.size() + 3 + figures.size() < kLargestExchangeAnswer) body += "{},";
  body += "{}],";
  return body + figures;
}

// The measures of the hostile answers (bench/stats, tests/win) look one case up per
// process, by name: an API case of hostileApiCases(), kServiceCase for the old
// service's huge answer, anything else for an ordinary player (the baseline).
inline constexpr char kServiceCase[] = "service";

inline RawTestServer::Answer measuredAnswer(const std::string& name) {
  if (name == kServiceCase) {
    return byPath({{"/pubgx/ajax2", respond(httpResponse(200, "OK", {}, hugeServiceAnswer()))}});
  }
  for (const HostileApiCase& hostile : hostileApiCases()) {
    if (hostile.name == name) return byPath(hostile.routes);
  }
  return byPath(plainPlayer());
}

// The constants of such a look-up: the API behind the TLS front's port with the key in
// settingsFolder, or the old service on the server's own port with no settings.
inline ProgramConstants measuredConstants(const std::string& name, int serverPort, int tlsPort,
                                          const std::string& settingsFolder,
                                          const std::string& caFile) {
  const bool service = name == kServiceCase;
  ProgramConstants constants;
  constants.statsServiceHost =
      service ? "127.0.0.1:" + std::to_string(serverPort) : std::string("stats-service.invalid");
  constants.pubgApiHost = "127.0.0.1:" + std::to_string(tlsPort);
  constants.imageNetworkHost = "127.0.0.1:1";
  constants.defaultAvatarHash = "fe/fef49e7fa7e1997310d705b2a6158ff8dc1cdfeb";
  constants.caFile = caFile;
  constants.settingsFolder = service ? std::string() : settingsFolder;
  // The caches beside the settings, never in the user's own folder; none for the service.
  constants.dataFolder = Text(service ? std::string() : settingsFolder + "/data");
  return constants;
}

}  // namespace larkbox::testing
