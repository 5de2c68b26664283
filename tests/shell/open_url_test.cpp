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

namespace larkbox {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class OpenUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "larkbox-open-url-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    log_ = folder_ / "opened.log";
    opener_ = (folder_ / "record-opener").string();
    // One line per start: the number of arguments, a bar, the first argument.
    std::ofstream(opener_) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << log_.string()
                           << "'\n";
    fs::permissions(opener_, fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The opener runs detached, so its line arrives a moment after openUrl returns.
  std::string waitForLines(int lines) const {
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(log_);
      std::stringstream text;
      text << in.rdbuf();
      const std::string all = text.str();
      if (std::count(all.begin(), all.end(), '\n') >= lines) return all;
      std::this_thread::sleep_for(10ms);
    }
    return "(opener never ran)";
  }

  fs::path folder_;
  fs::path log_;
  std::string opener_;
};

TEST_F(OpenUrlTest, UrlIsTheOnlyArgumentAndNeverReachesAShell) {
  struct Row {
    const char* what;
    Text url;
    std::string logged;
  };
  const std::string marker = (folder_ / "pwned").string();
  const Row rows[] = {
      {"plain link", "https://www.example.test/video/av170001/",
       "1|https://www.example.test/video/av170001/"},
      {"query with &", "http://chat.example.test/msgrd?v=3&uin=10001&site=qq&menu=yes",
       "1|http://chat.example.test/msgrd?v=3&uin=10001&site=qq&menu=yes"},
      {"blanks and shell syntax",
       Text("http://x.test/a b;touch " + marker + " $(touch " + marker + ")`touch " + marker + "`'\""),
       "1|http://x.test/a b;touch " + marker + " $(touch " + marker + ")`touch " + marker + "`'\""},
      {"GBK text becomes UTF-8", "http://x.test/\xD6\xD0", "1|http://x.test/\xE4\xB8\xAD"},
      {"leading dash", "--help", "1|--help"},
  };
  int lines = 0;
  std::string expected;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    openUrl(row.url, opener_);
    expected += row.logged + "\n";
    EXPECT_EQ(waitForLines(++lines), expected);
  }
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(OpenUrlTest, LeavesNoChildBehind) {
  openUrl("http://x.test/", opener_);
  waitForLines(1);
  // The only child openUrl made has been reaped; the opener belongs to the system.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(OpenUrlTest, MissingOpenerIsIgnored) {
  openUrl("http://x.test/", (folder_ / "no-such-opener").string());
  openUrl("http://x.test/", "");
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_FALSE(fs::exists(log_));
}

}  // namespace
}  // namespace larkbox
