// The look-ups' files in the data folder, written and read for real in a folder of the
// test's own: the match summaries (bounded, atomic, read back from a torn or damaged
// file as far as it is whole) and the season list's day.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "stats/match_cache.h"
#include "stats/program_data_file.h"
#include "stats/season_cache.h"
#include "test_files.h"

namespace larkbox {
namespace {

namespace fs = std::filesystem;

// A data folder of the test's own under the system's temporary folder (the preset
// tests' TempFolder), removed with everything in it.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }

  // The data folder as the program names it; it does not exist until a write.
  Text dataFolder() const { return Text((root() / "data").string()); }
  const fs::path& root() const { return temp_.path(); }
  fs::path folder() const { return root() / "data" / "larkbox"; }
  fs::path file(const char* name) const { return folder() / name; }
  std::ptrdiff_t entries() const {
    return std::distance(fs::directory_iterator(folder()), fs::directory_iterator());
  }
  static void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    testing::writeFile(path, text);
  }

 private:
  testing::TempFolder temp_;
};

MatchSummary summary(double place) {
  MatchSummary s;
  s.playedAt = 1767371400;
  s.mapName = "Baltic_Main";
  s.gameMode = "squad-fpp";
  s.matchType = "competitive";
  s.place = place;
  s.teams = 25;
  s.kills = 3;
  s.damage = 254.31;
  s.survived = 1512.4;
  return s;
}

std::string matchId(int n) { return "5a1e7c1c-63a4-4b4e-9a4e-" + std::to_string(100000000000 + n); }

using MatchCacheFile = DataFolderTest;

TEST_F(MatchCacheFile, SummariesComeBackAsTheyWereKept) {
  MatchCache cache;
  cache.add("m1", "account.a", summary(1));
  cache.add("m1", "account.b", summary(7));  // the same match, another player
  MatchSummary sparse;                       // what an answer did not hold stays empty
  sparse.mapName = "Fantasy_Main";
  cache.add("m2", "account.a", sparse);
  ASSERT_TRUE(cache.write(dataFolder()));

  const MatchCache read = MatchCache::read(dataFolder());
  EXPECT_EQ(read.size(), 3u);
  EXPECT_EQ(read.find("m1", "account.a"), summary(1));
  EXPECT_EQ(read.find("m1", "account.b"), summary(7));
  EXPECT_EQ(read.find("m2", "account.a"), sparse);
  EXPECT_EQ(read.find("m2", "account.b"), std::nullopt);
  // Nothing is left beside the file: the temporary name was renamed over it.
  EXPECT_EQ(entries(), 1);
  EXPECT_EQ(MatchCache::read(Text()).size(), 0u);
  EXPECT_EQ(MatchCache::read(Text((root() / "nowhere").string())).size(), 0u);
}

TEST_F(MatchCacheFile, WhatAFileCannotSayIsNotKept) {
  MatchCache cache;
  cache.add("..", "account.a", summary(1));
  cache.add("m1", "account/a", summary(1));
  EXPECT_EQ(cache.size(), 0u);
  MatchSummary odd = summary(1);
  odd.mapName = "Baltic\tMain";
  odd.matchType = "a\nb";
  odd.kills = 1e300;
  odd.teams = 1000000;
  cache.add("m1", "account.a", odd);
  ASSERT_TRUE(cache.write(dataFolder()));
  MatchSummary kept = summary(1);
  kept.mapName.clear();
  kept.matchType.clear();
  kept.kills.reset();
  kept.teams = 0;
  EXPECT_EQ(cache.find("m1", "account.a"), kept);
  EXPECT_EQ(MatchCache::read(dataFolder()).find("m1", "account.a"), kept);
}

TEST_F(MatchCacheFile, BoundedTheOldestDroppedFirst) {
  MatchCache cache;
  for (int n = 0; n < static_cast<int>(kMaxCachedMatches) + 10; ++n)
    cache.add(matchId(n), "account.a", summary(n % 90 + 1));
  EXPECT_EQ(cache.size(), kMaxCachedMatches);
  EXPECT_EQ(cache.find(matchId(9), "account.a"), std::nullopt);
  EXPECT_EQ(cache.find(matchId(10), "account.a"), summary(11));
  // Adding a kept one again makes it the newest: it outlives those added before it.
  cache.add(matchId(10), "account.a", summary(11));
  cache.add(matchId(5000), "account.a", summary(1));
  EXPECT_TRUE(cache.find(matchId(10), "account.a"));
  EXPECT_EQ(cache.find(matchId(11), "account.a"), std::nullopt);
  ASSERT_TRUE(cache.write(dataFolder()));
  EXPECT_LE(fs::file_size(file("match-summaries.txt")), kMaxMatchCacheBytes);
  EXPECT_EQ(MatchCache::read(dataFolder()).size(), kMaxCachedMatches);

  // Long ids reach the byte bound before the count.
  MatchCache wide;
  const std::string account(128, 'a');
  for (int n = 0; n < 2000; ++n)
    wide.add(std::string(100, 'm') + std::to_string(n), account, summary(1));
  EXPECT_LT(wide.size(), 2000u);
  ASSERT_TRUE(wide.write(dataFolder()));
  EXPECT_LE(fs::file_size(file("match-summaries.txt")), kMaxMatchCacheBytes);
  EXPECT_EQ(MatchCache::read(dataFolder()).size(), wide.size());
}

TEST_F(MatchCacheFile, ATornOrDamagedFileIsReadAsFarAsItIsWhole) {
  MatchCache cache;
  for (int n = 0; n < 4; ++n) cache.add(matchId(n), "account.a", summary(n + 1));
  ASSERT_TRUE(cache.write(dataFolder()));
  const std::string whole = testing::readFile(file("match-summaries.txt"));
  const std::size_t lastLine = whole.rfind('\n', whole.size() - 2) + 1;

  const struct {
    const char* name;
    std::string text;
    std::size_t kept;
  } rows[] = {
      {"cut inside the last line", whole.substr(0, whole.size() - 7), 3},
      {"cut right after the last tab", whole.substr(0, whole.rfind('\t') + 1), 3},
      {"cut inside the first line", whole.substr(0, 10), 0},
      {"empty", "", 0},
      {"zero bytes over the last line",
       whole.substr(0, lastLine) + std::string(whole.size() - lastLine - 1, '\0') + "\n", 3},
      {"a line of garbage in the middle",
       whole.substr(0, lastLine) + "\xff\xfe garbage\t\t\n" + whole.substr(lastLine), 4},
      {"a number no label can show",
       whole + matchId(9) + "\taccount.a\t1\tA\tB\tC\t1e999\t2\t3\t4\t5\n", 4},
      {"a climbing id", whole + "..\taccount.a\t1\tA\tB\tC\t1\t2\t3\t4\t5\n", 4},
      {"a field too many", whole + matchId(9) + "\taccount.a\t1\tA\tB\tC\t1\t2\t3\t4\t5\t6\n", 4},
      {"CR LF line ends",
       [&] {
         std::string crlf;
         for (const char c : whole) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return crlf;
       }(),
       4},
      {"another format's first line",
       "larkbox match summaries 2\n" + whole.substr(whole.find('\n') + 1), 0},
      {"larger than any file written", whole + std::string(kMaxMatchCacheBytes, '#'), 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    write(file("match-summaries.txt"), row.text);
    MatchCache read = MatchCache::read(dataFolder());
    EXPECT_EQ(read.size(), row.kept);
    if (row.kept > 0) {
      EXPECT_EQ(read.find(matchId(0), "account.a"), summary(1));
    }
    // The next write replaces the damage with what was read.
    read.add(matchId(7), "account.a", summary(2));
    ASSERT_TRUE(read.write(dataFolder()));
    EXPECT_EQ(MatchCache::read(dataFolder()).size(), row.kept + 1);
  }
}

TEST_F(MatchCacheFile, AWriteThatCannotFinishLeavesNothingBehind) {
  MatchCache cache;
  cache.add("m1", "account.a", summary(1));
  // A folder at the file's name cannot be replaced by a file.
  fs::create_directories(file("match-summaries.txt"));
  EXPECT_FALSE(cache.write(dataFolder()));
  EXPECT_TRUE(fs::is_directory(file("match-summaries.txt")));
  EXPECT_EQ(entries(), 1);  // no temporary file left
  EXPECT_EQ(MatchCache::read(dataFolder()).size(), 0u);
  // A file in the way of the data folder.
  write(root() / "blocked", "x");
  EXPECT_FALSE(cache.write(Text((root() / "blocked" / "data").string())));
  EXPECT_EQ(testing::readFile(root() / "blocked"), "x");
}

using SeasonCacheFile = DataFolderTest;

TEST_F(SeasonCacheFile, ASeasonListCountsForADay) {
  constexpr std::int64_t fetched = 1767371400;
  SeasonCache cache;
  cache.store("steam", "division.bro.official.pc-2018-36", fetched);
  cache.store("kakao", "", fetched - 100);  // no season current there
  ASSERT_TRUE(cache.write(dataFolder()));
  const SeasonCache read = SeasonCache::read(dataFolder());

  const struct {
    const char* platform;
    std::int64_t now;
    std::optional<std::string> season;
  } rows[] = {
      {"steam", fetched, "division.bro.official.pc-2018-36"},
      {"steam", fetched + kSeasonListLifetimeSeconds - 1, "division.bro.official.pc-2018-36"},
      {"steam", fetched + kSeasonListLifetimeSeconds, std::nullopt},  // a day old: stale
      {"steam", fetched - 1, std::nullopt},  // fetched "later" than now: the clock went back
      {"kakao", fetched, ""},
      {"psn", fetched, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.platform) + " at " + std::to_string(row.now - fetched));
    EXPECT_EQ(read.currentSeason(row.platform, row.now), row.season);
  }
}

TEST_F(SeasonCacheFile, DamageAndHostileValues) {
  SeasonCache cache;
  cache.store("steam", "..", 10);
  cache.store("st\team", "s1", 10);
  cache.store("steam", "old", 5);
  cache.store("steam", "new", 20);  // replaces what was kept for the platform
  EXPECT_EQ(cache.currentSeason("steam", 20), "new");
  for (int n = 0; n < 20; ++n) cache.store("p" + std::to_string(n), "s", 100 + n);
  EXPECT_EQ(cache.currentSeason("steam", 100), std::nullopt);  // the oldest fetch went
  EXPECT_EQ(cache.currentSeason("p19", 200), "s");

  write(file("seasons.txt"),
        "larkbox seasons 1\nsteam\t1000\ts1\nkakao\tsoon\ts2\npsn\t-9223372036854775808\ts3\n"
        "xbox\t1000\t../x\nstadia\t1000");
  const SeasonCache read = SeasonCache::read(dataFolder());
  EXPECT_EQ(read.currentSeason("steam", 1000), "s1");
  EXPECT_EQ(read.currentSeason("kakao", 1000), std::nullopt);
  EXPECT_EQ(read.currentSeason("psn", 1000), std::nullopt);
  EXPECT_EQ(read.currentSeason("xbox", 1000), std::nullopt);
  EXPECT_EQ(read.currentSeason("stadia", 1000), std::nullopt);
}

}  // namespace
}  // namespace larkbox
