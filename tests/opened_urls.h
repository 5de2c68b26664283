// What the tests' browser stand-in was given: one line per start, the number of
// arguments, a bar and the first argument ("1|https://..."). On Linux the program's
// opener is a script of the test's own (opener() goes into ProgramConstants::urlOpener);
// under Wine the shell starts the prefix's browser stand-in (tests/wine/record_opener.sh),
// which writes to the file CTest names in LARKBOX_OPENED_URLS_LOG.
#pragma once

#if !defined(_WIN32)
#include <stdlib.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace larkbox::testing {

class OpenedUrls final {
 public:
  OpenedUrls() {
#if defined(_WIN32)
    // A file of the build machine, reached through drive Z:.
    const char* log = std::getenv("LARKBOX_OPENED_URLS_LOG");
    if (log != nullptr) log_ = std::string("Z:") + log;
#else
    std::string pattern =
        (std::filesystem::temp_directory_path() / "larkbox-opened-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    log_ = (folder_ / "opened.log").string();
    opener_ = (folder_ / "record-opener").string();
    std::ofstream(opener_) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << log_ << "'\n";
    std::filesystem::permissions(opener_, std::filesystem::perms::owner_all);
#endif
    clear();
  }
  ~OpenedUrls() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  OpenedUrls(const OpenedUrls&) = delete;
  OpenedUrls& operator=(const OpenedUrls&) = delete;

  // False when the test does not run through CTest (which names the Windows log).
  bool usable() const { return !log_.empty(); }
  const std::string& opener() const { return opener_; }
  // The test's own folder, which holds the log and the opener (Linux).
  const std::filesystem::path& folder() const { return folder_; }
  void clear() const {
    std::error_code ignored;
    std::filesystem::remove(log_, ignored);
  }

  std::vector<std::string> lines() const {
    std::ifstream in(log_, std::ios::binary);
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) found.push_back(line);
    return found;
  }
  // The opener runs detached: its line arrives a moment after openUrl returns. The
  // lines once there are this many (or after a while, whatever is there).
  std::vector<std::string> waitFor(std::size_t count) const {
    for (int i = 0; i < 1500 && lines().size() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return lines();
  }

 private:
  std::filesystem::path folder_;
  std::string log_;
  std::string opener_;
};

}  // namespace larkbox::testing
