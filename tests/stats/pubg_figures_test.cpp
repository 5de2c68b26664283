// The figure rules of the official API's answers on hostile numbers and lists: what a
// label cannot show as it stands is "-", and a season list is read only so far, and
// only until the look-up is cancelled. (The rules on the stand-in's own answers are in
// pubg_api_rules_test.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "stats/pubg_figures.h"

namespace larkbox {
namespace {

std::string lifetime(const std::string& modes) {
  return R"({"data":{"attributes":{"gameModeStats":{)" + modes + "}}}}";
}

TEST(PubgFigureRules, NumbersALabelCannotShowAreADash) {
  struct Row {
    const char* name;
    std::string modes;
    std::array<Text, 6> overview;
    std::array<Text, 5> squad;
  };
  const Row rows[] = {
      {"the largest double in one mode",
       R"("squad":{"roundsPlayed":1e308,"wins":1,"top10s":2,"kills":3,"assists":1,"losses":1})",
       {"-", "1", "2", "3", "-", "-"},
       {"-", "2", "1", "-", "4.00"}},
      {"sums past what a label shows",
       R"("squad":{"roundsPlayed":9e12,"kills":1e308,"assists":1e308,"losses":1e308},)"
       R"("squad-fpp":{"roundsPlayed":9e12,"kills":-1e308,"losses":1})",
       {"-", "-", "-", "-", "-", "-"},
       {"-", "-", "-", "-", "-"}},
      {"the largest figure shown, and a negative one",
       R"("solo":{"roundsPlayed":9999999999999,"wins":-9999999999999,"kills":-1e13})",
       {"9999999999999", "-9999999999999", "-", "-", "-", "-"},
       {"-", "-", "-", "-", "-"}},
      {"a ratio past what a label shows",
       R"("squad":{"kills":9e12,"assists":9e12,"losses":0.5})",
       {"-", "-", "-", "9000000000000", "-", "-"},
       {"-", "-", "-", "-", "-"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(overviewFigures(lifetime(row.modes), ""), row.overview);
    EXPECT_EQ(squadFigures(lifetime(row.modes)), row.squad);
  }
  const std::string ranked =
      R"({"data":{"attributes":{"rankedGameModeStats":{"squad":{"bestRankPoint":1e308}}}}})";
  EXPECT_EQ(overviewFigures(lifetime(""), ranked)[5], Text("-"));
}

// A list of that many seasons, the current one last.
std::string seasonList(int seasons) {
  std::string body = R"({"data":[)";
  for (int i = 1; i < seasons; ++i) body += R"({"id":"s)" + std::to_string(i) + R"("},)";
  return body + R"({"id":"current","attributes":{"isCurrentSeason":true}}]})";
}

TEST(PubgFigureRules, SeasonListsAreReadSoFarAndUntilCancelled) {
  EXPECT_EQ(currentSeasonId(seasonList(kMaxSeasonEntries)), "current");
  EXPECT_EQ(currentSeasonId(seasonList(kMaxSeasonEntries + 1)), "");
  CancelToken cancelled;
  cancelled.cancel();
  EXPECT_EQ(currentSeasonId(seasonList(3), &cancelled), "");
}

}  // namespace
}  // namespace larkbox
