// What the installer asks the system: the user's data folder from the environment,
// and whether the game runs, against real processes started by the test.
#include "presets/system_state.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_files.h"

extern char** environ;

namespace larkbox {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

// Sets (or unsets) environment variables for one test and puts the old values back.
class ScopedEnv final {
 public:
  void set(const char* name, std::optional<std::string> value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first, it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first);
      }
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(UserDataFolder, FollowsTheXdgRules) {
  struct Row {
    const char* label;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::string expected;
  };
  const Row rows[] = {
      {"XDG_DATA_HOME wins", "/data/me", "/home/me", "/data/me\\"},
      {"trailing slash kept as it is", "/data/me/", "/home/me", "/data/me/"},
      {"unset: the home's .local/share", std::nullopt, "/home/me", "/home/me/.local/share\\"},
      {"empty: as unset", "", "/home/me", "/home/me/.local/share\\"},
      {"relative: ignored", "data", "/home/me", "/home/me/.local/share\\"},
      {"non-ASCII, in GBK", "/数据", "/home/me", "/\xCA\xFD\xBE\xDD\\"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ScopedEnv env;
    env.set("XDG_DATA_HOME", row.xdgDataHome);
    env.set("HOME", row.home);
    EXPECT_EQ(userDataFolder().str(), row.expected);
  }
}

// A process started by the test, ended (and reaped) when the object goes.
std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return in.bad() ? std::string() : bytes;
}

class RunningProcess final {
 public:
  RunningProcess(const fs::path& executable, const std::string& firstArgument) {
    std::string sleepFor = "300";
    std::vector<char*> argv{const_cast<char*>(firstArgument.c_str()), sleepFor.data(), nullptr};
    if (::posix_spawn(&pid_, executable.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
      return;
    }
    // posix_spawn returns when the new program's memory is in place, which is a moment
    // before the kernel renames the process: wait until /proc shows the new name and
    // arguments, so that a check never sees the process half-way through its exec.
    const std::string name = executable.filename().string().substr(0, 15);
    const std::string proc = "/proc/" + std::to_string(pid_);
    for (int attempt = 0; attempt < 500; ++attempt) {
      if (readWhole(proc + "/comm") == name + "\n" &&
          readWhole(proc + "/cmdline").rfind(firstArgument + '\0', 0) == 0) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~RunningProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// The game as Wine and Steam Play show it: the process named after the .exe, or a
// first argument holding its Windows path. Copies of /bin/sleep stand in for it.
TEST(IsProgramRunning, FindsTheGameByItsNameOrFirstArgument) {
  TempFolder temp;
  const fs::path game = temp.path() / "TslGame.exe";
  fs::copy_file("/bin/sleep", game);
  {
    RunningProcess running(game, game.string());
    ASSERT_TRUE(running.started());
    EXPECT_TRUE(isProgramRunning("TslGame.exe"));
    EXPECT_TRUE(isProgramRunning("tslgame.EXE"));  // Windows names ignore case
  }
  {
    // The process's own name is "sleep"; only the first argument names the game.
    RunningProcess running("/bin/sleep", "C:\\Program Files\\PUBG\\TslGame.exe");
    ASSERT_TRUE(running.started());
    EXPECT_TRUE(isProgramRunning("TslGame.exe"));
  }
}

// Names no other test or program uses, so that nothing else running on the machine
// (the game itself, or the test above in a parallel run) can make a row true.
TEST(IsProgramRunning, MatchesOnlyTheWholeName) {
  TempFolder temp;
  const std::string unique = "Lb" + std::to_string(::getpid()) + ".exe";
  struct Row {
    const char* label;
    std::string executable;     // the copy's file name: the process's own name
    std::string firstArgument;  // "" for the copy's path
    std::string sought;
    bool expected;
  };
  const std::vector<Row> rows = {
      {"own name", unique, "", unique, true},
      {"own name, other case", unique, "", "lB" + unique.substr(2), true},
      {"a longer name ending alike", "x" + unique, "", unique, false},
      {"a longer name beginning alike", unique + ".bak", "", unique, false},
      {"first argument, POSIX path", "sleeper", "/opt/games/" + unique, unique, true},
      {"first argument, Windows path", "sleeper", "Z:\\games\\" + unique, unique, true},
      {"first argument, a bare name", "sleeper", unique, unique, true},
      {"first argument ending alike", "sleeper", "C:\\x" + unique, unique, false},
      {"nothing sought", "sleeper", "", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const fs::path executable = temp.path() / row.executable;
    if (!fs::exists(executable)) fs::copy_file("/bin/sleep", executable);
    const std::string first = row.firstArgument.empty() ? executable.string() : row.firstArgument;
    EXPECT_FALSE(isProgramRunning(row.sought));
    RunningProcess running(executable, first);
    ASSERT_TRUE(running.started());
    EXPECT_EQ(isProgramRunning(row.sought), row.expected);
  }
  EXPECT_FALSE(isProgramRunning(unique));
}

}  // namespace
}  // namespace larkbox
