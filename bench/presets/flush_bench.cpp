// What flushing to the disk costs a click: installing preset 1 over a player's folder
// (tests/presets/fixtures/player_folder) and restoring it, with every flush the
// installer makes (file_ops.h: each file before its rename, the folders after), against
// the same install and restore with fsync turned into a no-op in this program (the
// baseline: the work as it was before anything was flushed). Rounds alternate which
// goes first, so that a slow moment of the shared disk falls on both alike. Prints the
// medians, their ratio, and how many fsync calls an install and a restore make.
//
//   larkbox_preset_flush_bench [rounds]       (default 30; folders under $TMPDIR)
//
// fsync is replaced for the whole program by the definition below, which the static
// libraries link against in place of the C library's; it calls the real one through
// dlsym(RTLD_NEXT) unless flushing is off.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "presets/presets.h"

namespace fs = std::filesystem;

namespace {

bool flushing = true;
long fsyncCalls = 0;

}  // namespace

extern "C" int fsync(int fd) {
  ++fsyncCalls;
  if (!flushing) return 0;
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  return real(fd);
}

namespace {

// A roaming folder, the game's folder beside it with the player's files, a data folder.
class Machine final {
 public:
  Machine() {
    root_ = fs::temp_directory_path() / ("larkbox-flush-bench-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "Roaming");
    fs::create_directories(config());
    for (const auto& entry : fs::directory_iterator(LARKBOX_PLAYER_FOLDER))
      fs::copy_file(entry.path(), config() / entry.path().filename());
  }
  ~Machine() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path config() const { return root_ / "Local/TslGame/Saved/Config/WindowsNoEditor"; }
  larkbox::Text appData() const { return larkbox::Text((root_ / "Roaming").string() + "/"); }
  larkbox::Text data() const { return larkbox::Text((root_ / "share").string() + "/"); }

 private:
  fs::path root_;
};

struct Timing {
  double installMs = 0;
  double restoreMs = 0;
  long installFsyncs = 0;
  long restoreFsyncs = 0;
};

Timing installAndRestore(const Machine& machine, bool flush) {
  using Clock = std::chrono::steady_clock;
  flushing = flush;
  Timing timing;
  fsyncCalls = 0;
  const Clock::time_point start = Clock::now();
  if (larkbox::installPreset(1, machine.appData(), machine.data()).outcome !=
      larkbox::InstallOutcome::Installed)
    std::exit(1);
  const Clock::time_point installed = Clock::now();
  timing.installFsyncs = fsyncCalls;
  fsyncCalls = 0;
  if (larkbox::restorePresetBackup(machine.appData(), machine.data()).outcome !=
      larkbox::RestoreOutcome::Restored)
    std::exit(1);
  timing.restoreFsyncs = fsyncCalls;
  timing.installMs = std::chrono::duration<double, std::milli>(installed - start).count();
  timing.restoreMs = std::chrono::duration<double, std::milli>(Clock::now() - installed).count();
  return timing;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  const Machine machine;
  std::vector<double> installs[2];  // [0] flushed, [1] baseline
  std::vector<double> restores[2];
  Timing counts;
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool flush = (round + turn) % 2 == 0;
      const Timing timing = installAndRestore(machine, flush);
      installs[flush ? 0 : 1].push_back(timing.installMs);
      restores[flush ? 0 : 1].push_back(timing.restoreMs);
      if (flush) counts = timing;
    }
  }
  const double install = median(installs[0]);
  const double installBaseline = median(installs[1]);
  const double restore = median(restores[0]);
  const double restoreBaseline = median(restores[1]);
  std::printf("%d rounds, medians, folders in %s\n", rounds,
              fs::temp_directory_path().string().c_str());
  std::printf(
      "install preset 1: %7.2f ms flushed (%ld fsync calls), %7.2f ms without "
      "flushing: ratio %.1f\n",
      install, counts.installFsyncs, installBaseline, install / installBaseline);
  std::printf(
      "restore:          %7.2f ms flushed (%ld fsync calls), %7.2f ms without "
      "flushing: ratio %.1f\n",
      restore, counts.restoreFsyncs, restoreBaseline, restore / restoreBaseline);
  return 0;
}
