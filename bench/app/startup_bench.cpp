// Start-up bench: runs the real program's start-up probe and a minimal Qt window the
// same number of times, alternating, and prints the median time from process start
// to first paint and the median peak resident memory of each, with their ratios.
// A second baseline, the minimal window with one line of Chinese text, shows how
// much of the difference is the font set-up that any window with CJK text pays.
// Then the targets: first paint at most 1.3 times the minimal window's, and peak
// memory at most 1.3 times its figure plus the bytes of the decoded pictures as the
// program holds them at its first paint (which the probe reports).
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
#include <string>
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
  long long pictureBytes = -1;  // only the real program reports it
};

// Starts program, reads its "first-paint <seconds>" line and waits for its end.
Run runOnce(const char* program, const char* argument = nullptr) {
  int out[2];
  if (pipe(out) != 0) return {};
  const double start = monotonicSeconds();
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(program, program, argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string output;
  char buffer[256];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);

  Run run;
  const auto at = output.find("first-paint ");
  if (at != std::string::npos && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    run.firstPaintMs = (std::strtod(output.c_str() + at + 12, nullptr) - start) * 1000.0;
    run.peakRssKb = usage.ru_maxrss;
    const auto pictures = output.find("picture-bytes ");
    if (pictures != std::string::npos) {
      run.pictureBytes = std::strtoll(output.c_str() + pictures + 14, nullptr, 10);
    }
  }
  return run;
}

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  const char* const probe = LARKBOX_PROBE_PATH;
  const char* const minimal = LARKBOX_MINIMAL_PATH;

  struct Program {
    const char* label;
    const char* path;
    const char* argument;
    std::vector<double> ms;
    std::vector<long> kb;
    std::vector<long long> pictureBytes;
  };
  std::vector<Program> programs = {
      {"larkbox start-up", probe, nullptr, {}, {}, {}},
      {"minimal Qt window", minimal, nullptr, {}, {}, {}},
      {"minimal window + CJK label", minimal, "--cjk-label", {}, {}, {}},
  };
  // One unmeasured run of each warms the file cache.
  for (const Program& program : programs) runOnce(program.path, program.argument);
  for (int i = 0; i < runs; ++i) {
    for (Program& program : programs) {
      const Run run = runOnce(program.path, program.argument);
      if (run.firstPaintMs < 0) {
        std::fprintf(stderr, "%s did not report its first paint\n", program.label);
        return 1;
      }
      program.ms.push_back(run.firstPaintMs);
      program.kb.push_back(run.peakRssKb);
      program.pictureBytes.push_back(run.pictureBytes);
    }
  }
  std::printf("platform %s, %d runs each, medians\n", std::getenv("QT_QPA_PLATFORM"), runs);
  std::printf("%-28s %11s %14s\n", "", "first paint", "peak RSS");
  for (const Program& program : programs) {
    std::printf("%-28s %8.1f ms %10ld KiB\n", program.label, median(program.ms), median(program.kb));
  }
  const double realMs = median(programs[0].ms);
  const double realKb = static_cast<double>(median(programs[0].kb));
  for (std::size_t base = 1; base < programs.size(); ++base) {
    std::printf("ratio larkbox / %s: first paint %.2f, peak RSS %.2f\n", programs[base].label,
                realMs / median(programs[base].ms),
                realKb / static_cast<double>(median(programs[base].kb)));
  }

  const long long pictureBytes = median(programs[0].pictureBytes);
  if (pictureBytes < 0) {
    std::fprintf(stderr, "larkbox start-up did not report its picture bytes\n");
    return 1;
  }
  const double minimalMs = median(programs[1].ms);
  const double minimalKb = static_cast<double>(median(programs[1].kb));
  const double timeLimitMs = 1.3 * minimalMs;
  const double pictureKb = static_cast<double>(pictureBytes) / 1024.0;
  const double memoryLimitKb = 1.3 * minimalKb + pictureKb;
  std::printf("target first paint <= 1.3 x minimal = %.1f ms: %.1f ms, %s\n", timeLimitMs, realMs,
              realMs <= timeLimitMs ? "met" : "NOT met");
  std::printf(
      "target peak RSS <= 1.3 x minimal + decoded pictures held (%.0f KiB) = %.0f KiB: "
      "%.0f KiB, %s\n",
      pictureKb, memoryLimitKb, realKb, realKb <= memoryLimitKb ? "met" : "NOT met");
  return 0;
}
