// openUrl with a small opener script that appends what it was given to a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/open_url.h"
#include "tests/opened_urls.h"

namespace larkbox {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class OpenUrlTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so no test shares this object with another.
  testing::OpenedUrls opened_;
};

TEST_F(OpenUrlTest, UrlIsTheOnlyArgumentAndNeverReachesAShell) {
  struct Row {
    const char* what;
    Text url;
    std::string logged;
  };
  // The third row's shell syntax would create this file if a shell ever ran the address.
  const std::string marker = (opened_.folder() / "pwned").string();
  const Row rows[] = {
      {"plain link", "https://www.example.test/video/av170001/",
       "1|https://www.example.test/video/av170001/"},
      {"query with &", "http://chat.example.test/msgrd?v=3&uin=10001&site=qq&menu=yes",
       "1|http://chat.example.test/msgrd?v=3&uin=10001&site=qq&menu=yes"},
      {"blanks and shell syntax",
       Text("http://x.test/a b;touch " + marker + " $(touch " + marker + ")`touch " + marker +
            "`'\""),
       "1|http://x.test/a b;touch " + marker + " $(touch " + marker + ")`touch " + marker + "`'\""},
      {"GBK text becomes UTF-8", "http://x.test/\xD6\xD0", "1|http://x.test/\xE4\xB8\xAD"},
      {"leading dash", "--help", "1|--help"},
  };
  std::vector<std::string> expected;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    openUrl(row.url, opened_.opener());
    expected.push_back(row.logged);
    // The opener runs on its own, so the log is waited for. Comparing all lines so far, two after
    // the second row, also shows a lost, changed or reordered earlier line.
    EXPECT_EQ(opened_.waitFor(expected.size()), expected);
  }
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(OpenUrlTest, LeavesNoChildBehind) {
  openUrl("http://x.test/", opened_.opener());
  opened_.waitFor(1);
  // The only child openUrl made has been reaped; the opener belongs to the system.
  errno = 0;
  // With WNOHANG, waitpid gives 0 for a child still running and its id for one that ended
  // unreaped. Only -1 with ECHILD means no child is left at all.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// Covers a path where no file exists and an empty opener name: both calls must return normally,
// leave no child and log nothing.
TEST_F(OpenUrlTest, MissingOpenerIsIgnored) {
  openUrl("http://x.test/", (opened_.folder() / "no-such-opener").string());
  openUrl("http://x.test/", "");
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_TRUE(opened_.lines().empty());
}

}  // namespace
}  // namespace larkbox
