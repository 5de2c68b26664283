// openUrl on Windows, under Wine: the shell hands an http URL to Wine's browser
// launcher, which the test prefix points at tests/wine/record_opener.sh (a Linux
// script that appends what it was given to a log), so the test sees the arguments the
// browser would get.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "shell/open_url.h"
#include "tests/opened_urls.h"

namespace larkbox {
namespace {

using namespace std::chrono_literals;

// The recording script writes to the Linux file that CTest names in
// LARKBOX_OPENED_URLS_LOG: the script sees the environment that Wine was started
// with, not changes the test would make.
class OpenUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!opened_.usable()) GTEST_SKIP() << "LARKBOX_OPENED_URLS_LOG is set by ctest";
  }

  testing::OpenedUrls opened_;
};

TEST_F(OpenUrlTest, UrlIsTheOnlyArgumentAndNeverReachesAShell) {
  const std::string marker = std::string(std::getenv("LARKBOX_OPENED_URLS_LOG")) + ".pwned";
  // The launcher escapes every blank of the address, those of the build tree's path
  // included.
  std::string escapedMarker;
  for (const char c : marker) escapedMarker += c == ' ' ? std::string("%20") : std::string(1, c);
  struct Row {
    const char* what;
    Text url;
    std::string logged;
  };
  const Row rows[] = {
      {"plain link", "https://www.example.test/video/av170001/",
       "1|https://www.example.test/video/av170001/"},
      {"query with &", "http://chat.example.test/msgrd?v=3&uin=10001&site=qq&menu=yes",
       "1|http://chat.example.test/msgrd?v=3&uin=10001&site=qq&menu=yes"},
      // Blanks and quotes would end the argument on the browser's command line: they
      // arrive escaped, and nothing of the rest runs.
      {"blanks, quotes and shell syntax",
       Text("http://x.test/a b;touch " + marker + " $(touch " + marker + ")'\""),
       "1|http://x.test/a%20b;touch%20" + escapedMarker + "%20$(touch%20" + escapedMarker +
           ")'%22"},
      {"GBK text", "http://x.test/\xD6\xD0", "1|http://x.test/\xE4\xB8\xAD"},
  };
  std::vector<std::string> expected;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    openUrl(row.url);
    expected.push_back(row.logged);
    EXPECT_EQ(opened_.waitFor(expected.size()), expected);
  }
  // The build machine's files, through drive Z:.
  EXPECT_FALSE(std::filesystem::exists("Z:" + marker));
}

TEST_F(OpenUrlTest, OnlyWebAddressesAreHandedToTheShell) {
  // The shell would run a program or open a file for these.
  for (const char* text : {"--help", "file:///etc/hostname", "C:\\windows\\system32\\notepad.exe",
                           "", "mailto:someone@example.test"}) {
    openUrl(Text(text));
  }
  // The scheme's case does not matter; Wine's launcher writes it in lower case.
  openUrl("HTTPS://x.test/last");
  EXPECT_EQ(opened_.waitFor(1), std::vector<std::string>{"1|https://x.test/last"});
  std::this_thread::sleep_for(500ms);  // give a wrongly started opener time to write
  EXPECT_EQ(opened_.lines(), std::vector<std::string>{"1|https://x.test/last"});
}

}  // namespace
}  // namespace larkbox
