// Start-up bench: runs the real program's start-up probe and minimal Qt windows the
// same number of times, alternating, and prints the median time from process start
// to first paint and the median peak resident memory of each, with their ratios.
// Baselines: an empty window; one with a line of Chinese text; and one that shows
// every Chinese text the layout shows at start, in the layout's faces, the like-with-
// like comparison. The program runs with its image host refusing, and again with it
// silent (accepting, never answering): the window must not wait for it. A third
// program run starts a look-up against a silent service after the first paint and
// measures how long events posted to the window's thread wait meanwhile. These runs
// keep the window's pictures as drawn in a data folder of the bench's own, where an
// unmeasured first start kept them, as players start the program; a first start (an
// empty data folder each time) runs beside them, its ratios printed for comparison.
// Targets: silent / refusing first paint at most 1.3; posted events under 50 ms;
// first paint and peak memory at most 1.3 times the layout-texts baseline.
//
// Peak memory is the child's ru_maxrss from wait4: the high-water mark of its resident
// set, file-backed pages (libraries, mapped font files) included, as the kernel counts
// it for the process. The fork before exec briefly holds a copy of this small harness,
// far below either program's peak.
//
//   larkbox_startup_bench [runs]     (default 20; QT_QPA_PLATFORM defaults to offscreen)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

double monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Run {
  double firstPaintMs = -1;
  long peakRssKb = -1;
  long firstPaintPeakKb = -1;       // VmHWM when the first paint ended
  long long pictureBytes = -1;      // only the real program reports it
  double postedDelayMedianMs = -1;  // only with --hanging-look-up
  double postedDelayMaxMs = -1;
};

// Starts program, reads its "first-paint <seconds>" line and waits for its end.
Run runOnce(const char* program, const std::vector<std::string>& arguments) {
  int out[2];
  if (pipe(out) != 0) return {};
  const double start = monotonicSeconds();
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string output;
  char buffer[256];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0)
    output.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);

  Run run;
  const auto at = output.find("first-paint ");
  if (at != std::string::npos && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    run.firstPaintMs = (std::strtod(output.c_str() + at + 12, nullptr) - start) * 1000.0;
    run.peakRssKb = usage.ru_maxrss;
    const auto peak = output.find("peak-at-first-paint-kb ");
    if (peak != std::string::npos)
      run.firstPaintPeakKb = std::strtol(output.c_str() + peak + 23, nullptr, 10);
    const auto pictures = output.find("picture-bytes ");
    if (pictures != std::string::npos) {
      run.pictureBytes = std::strtoll(output.c_str() + pictures + 14, nullptr, 10);
    }
    const auto delays = output.find("posted-delay-ms ");
    if (delays != std::string::npos) {
      char* end = nullptr;
      run.postedDelayMedianMs = std::strtod(output.c_str() + delays + 16, &end);
      run.postedDelayMaxMs = std::strtod(end, nullptr);
    }
  }
  return run;
}

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One program the bench runs, with its runs so far.
struct Program {
  const char* label;
  const char* path;
  std::vector<std::string> arguments;
  std::vector<Run> runs;
  // Each run on a fresh, empty data folder (a first start) added to the arguments.
  bool firstStart = false;
  double ms() const { return median(pick(&Run::firstPaintMs)); }
  double kb() const { return median(pick(&Run::peakRssKb)); }
  double startKb() const { return median(pick(&Run::firstPaintPeakKb)); }
  template <typename T>
  std::vector<double> pick(T Run::*field) const {
    std::vector<double> values;
    for (const Run& run : runs) values.push_back(static_cast<double>(run.*field));
    return values;
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  const char* const probe = LARKBOX_PROBE_PATH;
  const char* const minimal = LARKBOX_MINIMAL_PATH;

  std::string work = (std::filesystem::temp_directory_path() / "larkbox-startup-XXXXXX").string();
  if (mkdtemp(work.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string kept = work + "/kept";
  std::filesystem::create_directories(kept);

  enum { kRefusing, kSilent, kHanging, kFirstStart, kMinimal, kCjkLabel, kLayoutTexts };
  std::vector<Program> programs = {
      {"larkbox, image host refusing",
       probe,
       {"--image-host", "refusing", "--data-folder", kept},
       {}},
      {"larkbox, image host silent", probe, {"--image-host", "silent", "--data-folder", kept}, {}},
      {"larkbox, look-up hanging", probe, {"--hanging-look-up", "--data-folder", kept}, {}},
      {"larkbox, first start", probe, {"--image-host", "refusing"}, {}, true},
      {"minimal Qt window", minimal, {}, {}},
      {"minimal window + CJK label", minimal, {"--cjk-label"}, {}},
      {"minimal window + layout texts", minimal, {"--layout-texts"}, {}},
  };
  // A first start that keeps its pictures for the runs on `kept`, then one unmeasured
  // run of each, which warms the file cache.
  runOnce(probe, {"--image-host", "refusing", "--data-folder", kept, "--keep"});
  std::error_code ignored;
  if (std::filesystem::is_empty(kept + "/larkbox", ignored)) {
    std::fprintf(stderr, "the program's first start kept no pictures\n");
    return 1;
  }
  const auto argumentsFor = [&work](const Program& program, int run) {
    std::vector<std::string> arguments = program.arguments;
    if (program.firstStart) {
      const std::string fresh = work + "/first-" + std::to_string(run);
      std::filesystem::create_directories(fresh);
      arguments.insert(arguments.end(), {"--data-folder", fresh});
    }
    return arguments;
  };
  for (const Program& program : programs) runOnce(program.path, argumentsFor(program, -1));
  for (int i = 0; i < runs; ++i) {
    for (Program& program : programs) {
      const Run run = runOnce(program.path, argumentsFor(program, i));
      if (run.firstPaintMs < 0) {
        std::fprintf(stderr, "%s did not report its first paint\n", program.label);
        return 1;
      }
      program.runs.push_back(run);
    }
  }
  std::filesystem::remove_all(work, ignored);
  std::printf("platform %s, %d runs each, medians\n", std::getenv("QT_QPA_PLATFORM"), runs);
  std::printf("%-32s %11s %18s %14s\n", "", "first paint", "peak RSS at paint", "peak RSS");
  for (const Program& program : programs) {
    std::printf("%-32s %8.1f ms %14.0f KiB %10.0f KiB\n", program.label, program.ms(),
                program.startKb(), program.kb());
  }
  const Program& real = programs[kRefusing];
  for (const int base : {kMinimal, kCjkLabel, kLayoutTexts}) {
    std::printf("ratio larkbox / %s: first paint %.2f, peak RSS at paint %.2f, peak RSS %.2f\n",
                programs[base].label, real.ms() / programs[base].ms(),
                real.startKb() / programs[base].startKb(), real.kb() / programs[base].kb());
  }

  // The window never waits for the network: a silent image host costs the first paint
  // nothing, and events posted during a hanging look-up run at once.
  const double silentRatio = programs[kSilent].ms() / real.ms();
  std::printf("target first paint silent image host <= 1.3 x refusing one: %.2f, %s\n", silentRatio,
              silentRatio <= 1.3 ? "met" : "NOT met");
  const double delayMedian = median(programs[kHanging].pick(&Run::postedDelayMedianMs));
  const std::vector<double> maxima = programs[kHanging].pick(&Run::postedDelayMaxMs);
  const double delayMax = *std::max_element(maxima.begin(), maxima.end());
  std::printf(
      "posted event during a hanging look-up: median %.2f ms, worst of all runs %.2f ms; "
      "target < 50 ms: %s\n",
      delayMedian, delayMax, delayMax < 50.0 ? "met" : "NOT met");

  // Like with like: a minimal window that shows the layout's Chinese texts in the
  // layout's faces pays the same font set-up and text drawing as the real window.
  const Program& baseline = programs[kLayoutTexts];
  const double timeRatio = real.ms() / baseline.ms();
  const double memoryRatio = real.startKb() / baseline.startKb();
  const double wholeRunRatio = real.kb() / baseline.kb();
  std::printf("target first paint <= 1.3 x %s: %.2f, %s\n", baseline.label, timeRatio,
              timeRatio <= 1.3 ? "met" : "NOT met");
  std::printf("target peak RSS at first paint <= 1.3 x %s: %.2f, %s\n", baseline.label, memoryRatio,
              memoryRatio <= 1.3 ? "met" : "NOT met");
  std::printf("target peak RSS of the whole run <= 1.3 x %s: %.2f, %s\n", baseline.label,
              wholeRunRatio, wholeRunRatio <= 1.3 ? "met" : "NOT met");
  const Program& first = programs[kFirstStart];
  std::printf("%s: first paint %.2f x, peak RSS at paint %.2f x %s\n", first.label,
              first.ms() / baseline.ms(), first.startKb() / baseline.startKb(), baseline.label);
  const double pictureKb = median(real.pick(&Run::pictureBytes)) / 1024.0;
  std::printf("decoded pictures the window holds at its first paint: %.0f KiB\n", pictureKb);
  return 0;
}
