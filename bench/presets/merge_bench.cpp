// The file work of installing a preset by merging, against copying the same files
// over, measured in one run over a player's folder (tests/presets/fixtures/player_folder)
// on the system's temporary folder:
//   merge: the preset's files unpacked from the archive in memory, the player's files
//          read (readFolderState), the plan worked out (preset_plan.h), and each file
//          the plan changes written by temporary file and rename;
//   whole: the same unpacking and the same player's files read the same way, and each
//          of the preset's files written whole over the player's by temporary file and
//          rename: what installing by copying the files over costs.
// Each round does both, in turn, so that the shared disk's slow moments fall on both.
// The written files go to a folder of their own, so every round starts from the
// player's folder as it was. After the benchmarks it prints the real times per preset
// (the medians with --benchmark_repetitions), the ratio merge/whole (target: at most
// 1.5) and the merge's work in memory alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "presets/extract_archive.h"
#include "presets/file_ops.h"
#include "presets/folder_state.h"
#include "presets/preset_archives.h"
#include "presets/preset_plan.h"

namespace fs = std::filesystem;

namespace {

// The player's folder and the folder the rounds write into, removed at exit.
class Folders final {
 public:
  Folders() {
    root_ = fs::temp_directory_path() / ("larkbox-merge-bench-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "player");
    fs::create_directories(root_ / "written");
    for (const auto& entry : fs::directory_iterator(LARKBOX_PLAYER_FOLDER))
      fs::copy_file(entry.path(), root_ / "player" / entry.path().filename());
    player_ = larkbox::FolderHandle::open(larkbox::Text((root_ / "player").string()));
    written_ = larkbox::FolderHandle::open(larkbox::Text((root_ / "written").string()));
    // Every round replaces files that are there, the first one too.
    for (const fs::path& name :
         {"Compat.ini", "DeviceProfiles.ini", "EditorPerProjectUserSettings.ini", "Engine.ini",
          "Game.ini", "GameplayTags.ini", "GameUserSettings.ini", "Hardware.ini", "Input.ini",
          "Lightmass.ini", "Scalability.ini"})
      std::ofstream(root_ / "written" / name) << "\r\n";
  }
  ~Folders() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const larkbox::FolderHandle& player() const { return player_; }
  const larkbox::FolderHandle& written() const { return written_; }

 private:
  fs::path root_;
  larkbox::FolderHandle player_;
  larkbox::FolderHandle written_;
};

Folders& folders() {
  static Folders instance;
  return instance;
}

std::span<const unsigned char> archive(int preset) {
  return preset == 1 ? larkbox::presetArchive1 : larkbox::presetArchive2;
}

std::vector<larkbox::Text> names(const larkbox::ArchiveReading& files) {
  std::vector<larkbox::Text> all;
  for (const larkbox::ArchiveFile& file : files.files) all.emplace_back(file.name);
  return all;
}

bool writeWhole(const larkbox::FolderHandle& folder, const larkbox::Text& name,
                const std::string& bytes) {
  larkbox::NewFile file(folder);
  return file.isOpen() && file.write(bytes.data(), bytes.size()) && file.commit(name);
}

// Installing by merging: the preset's files unpacked in memory, the player's files
// read, the plan worked out, and each file it changes written.
bool installByMerging(int preset) {
  const larkbox::ArchiveReading files =
      larkbox::readArchiveFiles(larkbox::MemoryBytes(archive(preset)));
  const larkbox::FolderStateReading player =
      larkbox::readFolderState(folders().player(), names(files));
  const larkbox::PresetPlan plan = larkbox::planPresetFiles(files.files, player.state);
  bool written = true;
  for (const larkbox::PlannedFile& file : plan.files) {
    if (file.change == larkbox::PlannedChange::Created ||
        file.change == larkbox::PlannedChange::Merged)
      written = writeWhole(folders().written(), file.name, file.bytes) && written;
  }
  return written;
}

// Installing by copying over: the same unpacking and reading, then each of the preset's
// files written whole.
bool installByCopying(int preset) {
  const larkbox::ArchiveReading files =
      larkbox::readArchiveFiles(larkbox::MemoryBytes(archive(preset)));
  const larkbox::FolderStateReading player =
      larkbox::readFolderState(folders().player(), names(files));
  benchmark::DoNotOptimize(player.state.saved.size());
  bool written = true;
  for (const larkbox::ArchiveFile& file : files.files)
    written = writeWhole(folders().written(), larkbox::Text(file.name), file.bytes) && written;
  return written;
}

// Both ways in turn in every round, each first every other round, so that a slow
// moment of the shared disk falls on both alike; their times per round as counters.
void mergeAgainstWhole(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int preset = static_cast<int>(state.range(0));
  double mergeMicros = 0;
  double wholeMicros = 0;
  bool mergeFirst = true;
  const auto timed = [&state](bool (*install)(int), int preset, double& micros) {
    const Clock::time_point start = Clock::now();
    if (!install(preset)) state.SkipWithError("a file could not be written");
    micros += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  };
  for (auto _ : state) {
    if (mergeFirst) timed(installByMerging, preset, mergeMicros);
    timed(installByCopying, preset, wholeMicros);
    if (!mergeFirst) timed(installByMerging, preset, mergeMicros);
    mergeFirst = !mergeFirst;
  }
  state.counters["merge_us"] = benchmark::Counter(mergeMicros, benchmark::Counter::kAvgIterations);
  state.counters["whole_us"] = benchmark::Counter(wholeMicros, benchmark::Counter::kAvgIterations);
}

// The merge's work in memory alone: unpacking and planning, over the player's files
// read once.
void mergeInMemory(benchmark::State& state) {
  const int preset = static_cast<int>(state.range(0));
  const larkbox::ArchiveReading first =
      larkbox::readArchiveFiles(larkbox::MemoryBytes(archive(preset)));
  const larkbox::FolderStateReading player =
      larkbox::readFolderState(folders().player(), names(first));
  for (auto _ : state) {
    const larkbox::ArchiveReading files =
        larkbox::readArchiveFiles(larkbox::MemoryBytes(archive(preset)));
    const larkbox::PresetPlan plan = larkbox::planPresetFiles(files.files, player.state);
    benchmark::DoNotOptimize(plan.files.data());
  }
}

BENCHMARK(mergeAgainstWhole)->Arg(1)->Arg(2)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(mergeInMemory)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then, once every benchmark has run, the figures per preset:
// the median of the repetitions when there are several, else the one run.
class MergeReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!(median || single) || run.iterations <= 0) continue;
      Figures& figures = figures_[run.run_name.function_name + "/" + run.run_name.args];
      figures.realMicros = run.real_accumulated_time / static_cast<double>(run.iterations) * 1e6;
      for (const auto& [name, counter] : run.counters) figures.counters[name] = counter.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const int preset : {1, 2}) {
      const std::string arg = "/" + std::to_string(preset);
      const auto both = figures_.find("mergeAgainstWhole" + arg);
      const auto inMemory = figures_.find("mergeInMemory" + arg);
      if (both == figures_.end() || both->second.counters.count("whole_us") == 0) continue;
      const double merged = both->second.counters.at("merge_us");
      const double copied = both->second.counters.at("whole_us");
      std::printf(
          "preset %d: merge %7.1f us, whole %7.1f us, ratio merge/whole %.2f "
          "(target: at most 1.5); in memory %6.1f us\n",
          preset, merged, copied, merged / copied,
          inMemory == figures_.end() ? 0.0 : inMemory->second.realMicros);
    }
  }

 private:
  struct Figures {
    double realMicros = 0;  // per iteration
    std::map<std::string, double> counters;
  };
  std::map<std::string, Figures> figures_;
};

}  // namespace

int main(int argc, char** argv) {
  MergeReporter reporter;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
