// Start-up bench of the Windows program (run under Wine, or on Windows): runs the real
// program's start-up probe and the minimal Win32 window showing the layout's texts the
// same number of times, alternating, and prints the median time from process creation
// to the end of the first paint and the median peak working set at that moment, with
// their ratios against the baseline. Target: both at most 1.3 times the baseline.
//
//   larkbox_win_startup_bench.exe [runs]     (default 10; bench/win/startup_bench.sh
//                                             runs it under Wine)
//
// Both programs print "first-paint-counter <QueryPerformanceCounter>" and
// "peak-kb <PeakWorkingSetSize / 1024>" (first_paint.h) and end there; the counter is
// the system's, so the harness compares it with its own taken before CreateProcess.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Run {
  double firstPaintMs = -1;
  double peakKb = -1;
};

double counterMs(long long ticks) {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(ticks) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Starts the program beside this one, reads its report and waits for its end.
Run runOnce(const std::wstring& program) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {};
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  std::wstring commandLine = L"\"" + program + L"\"";
  LARGE_INTEGER start{};
  QueryPerformanceCounter(&start);
  const BOOL created = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      0, nullptr, nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (!created) {
    CloseHandle(readEnd);
    return {};
  }
  std::string output;
  char buffer[256];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
    output.append(buffer, got);
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  Run run;
  const auto paint = output.find("first-paint-counter ");
  const auto peak = output.find("peak-kb ");
  if (exitCode == 0 && paint != std::string::npos && peak != std::string::npos) {
    const long long painted = std::strtoll(output.c_str() + paint + 20, nullptr, 10);
    run.firstPaintMs = counterMs(painted - start.QuadPart);
    run.peakKb = std::strtod(output.c_str() + peak + 8, nullptr);
  }
  return run;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The programs sit beside the harness.
std::wstring besideThis(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  return folder + name;
}

struct Program {
  const char* label;
  std::wstring path;
  std::vector<double> ms;
  std::vector<double> kb;
};

}  // namespace

int main(int argc, char* argv[]) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  std::vector<Program> programs = {
      {"larkbox.exe start-up", besideThis(L"larkbox_win_startup_probe.exe"), {}, {}},
      {"minimal Win32 window + layout texts",
       besideThis(L"larkbox_win_minimal_window.exe"),
       {},
       {}},
  };
  // One unmeasured run of each warms the file cache.
  for (const Program& program : programs) runOnce(program.path);
  for (int i = 0; i < runs; ++i) {
    for (Program& program : programs) {
      const Run run = runOnce(program.path);
      if (run.firstPaintMs < 0) {
        std::fprintf(stderr, "%s did not report its first paint\n", program.label);
        return 1;
      }
      program.ms.push_back(run.firstPaintMs);
      program.kb.push_back(run.peakKb);
    }
  }
  std::printf("%d runs each, medians\n", runs);
  std::printf("%-38s %11s %18s\n", "", "first paint", "peak working set");
  for (const Program& program : programs) {
    std::printf("%-38s %8.1f ms %14.0f KiB\n", program.label, median(program.ms),
                median(program.kb));
  }
  const Program& real = programs[0];
  const Program& baseline = programs[1];
  const double timeRatio = median(real.ms) / median(baseline.ms);
  const double memoryRatio = median(real.kb) / median(baseline.kb);
  std::printf("target first paint <= 1.3 x %s: %.2f, %s\n", baseline.label, timeRatio,
              timeRatio <= 1.3 ? "met" : "NOT met");
  std::printf("target peak working set <= 1.3 x %s: %.2f, %s\n", baseline.label, memoryRatio,
              memoryRatio <= 1.3 ? "met" : "NOT met");
  return 0;
}
