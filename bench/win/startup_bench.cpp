// Start-up bench of the Windows program (run under Wine, or on Windows): runs the real
// program's start-up probe and the minimal Win32 window showing the layout's texts the
// same number of times, alternating, and prints the median time from process creation
// to the end of the first paint and the median peak working set at that moment, with
// their ratios against the baseline. Target: both at most 1.3 times the baseline.
//
// The program is measured twice each round: as players start it, with the pictures its
// window drew at an earlier start kept in its data folder (an unmeasured first start
// keeps them), and as a first start, on an empty data folder of its own. The target is
// the first's; the second's ratios are printed beside it.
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
#include <filesystem>
#include <string>
#include <system_error>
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

// Starts the program beside this one with these arguments, reads its report and waits
// for its end.
Run runOnce(const std::wstring& program, const std::wstring& arguments) {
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
  std::wstring commandLine = L"\"" + program + L"\"" + arguments;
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

// A data folder argument: the folder with the backslash the program's folders end in
// (doubled before the closing quote, which a lone one would escape).
std::wstring folderArgument(const std::filesystem::path& folder) {
  return L" \"" + folder.wstring() + L"\\\\\"";
}

struct Program {
  const char* label;
  std::wstring path;
  // Its arguments for each measured run (the run's number given).
  std::wstring (*arguments)(const std::filesystem::path& work, int run);
  std::vector<double> ms;
  std::vector<double> kb;
};

double timeRatio(const Program& real, const Program& baseline) {
  return median(real.ms) / median(baseline.ms);
}

double memoryRatio(const Program& real, const Program& baseline) {
  return median(real.kb) / median(baseline.kb);
}

void printTargets(const Program& real, const Program& baseline) {
  const double time = timeRatio(real, baseline);
  const double memory = memoryRatio(real, baseline);
  std::printf("target first paint <= 1.3 x %s: %.2f, %s\n", baseline.label, time,
              time <= 1.3 ? "met" : "NOT met");
  std::printf("target peak working set <= 1.3 x %s: %.2f, %s\n", baseline.label, memory,
              memory <= 1.3 ? "met" : "NOT met");
}

void printRatios(const Program& real, const Program& baseline) {
  std::printf("%s: first paint %.2f x, peak working set %.2f x the baseline\n", real.label,
              timeRatio(real, baseline), memoryRatio(real, baseline));
}

bool keptPictures(const std::filesystem::path& dataFolder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dataFolder / L"larkbox", error)) {
    const std::wstring name = entry.path().filename().wstring();
    if (name.starts_with(L"drawn-pictures-")) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  std::error_code error;
  const std::filesystem::path work =
      std::filesystem::temp_directory_path(error) /
      (L"larkbox-startup-bench-" + std::to_wstring(GetCurrentProcessId()));
  std::filesystem::remove_all(work, error);
  std::filesystem::create_directories(work / L"kept", error);
  std::vector<Program> programs = {
      {"larkbox.exe start-up",
       besideThis(L"larkbox_win_startup_probe.exe"),
       [](const std::filesystem::path& folder, int) { return folderArgument(folder / L"kept"); },
       {},
       {}},
      {"larkbox.exe first start",
       besideThis(L"larkbox_win_startup_probe.exe"),
       [](const std::filesystem::path& folder, int run) {
         const std::filesystem::path fresh = folder / (L"first-" + std::to_wstring(run));
         std::error_code made;
         std::filesystem::create_directories(fresh, made);
         return folderArgument(fresh);
       },
       {},
       {}},
      {"minimal Win32 window + layout texts",
       besideThis(L"larkbox_win_minimal_window.exe"),
       [](const std::filesystem::path&, int) { return std::wstring(); },
       {},
       {}},
  };
  // One unmeasured run of each warms the file cache; the program's keeps its pictures.
  runOnce(programs[0].path, programs[0].arguments(work, 0) + L" --keep");
  if (!keptPictures(work / L"kept")) {
    std::fprintf(stderr, "the program's first start kept no pictures\n");
    return 1;
  }
  runOnce(programs[2].path, programs[2].arguments(work, 0));
  for (int i = 0; i < runs; ++i) {
    for (Program& program : programs) {
      const Run run = runOnce(program.path, program.arguments(work, i));
      if (run.firstPaintMs < 0) {
        std::fprintf(stderr, "%s did not report its first paint\n", program.label);
        return 1;
      }
      program.ms.push_back(run.firstPaintMs);
      program.kb.push_back(run.peakKb);
    }
  }
  std::filesystem::remove_all(work, error);
  std::printf("%d runs each, medians\n", runs);
  std::printf("%-38s %11s %18s\n", "", "first paint", "peak working set");
  for (const Program& program : programs) {
    std::printf("%-38s %8.1f ms %14.0f KiB\n", program.label, median(program.ms),
                median(program.kb));
  }
  printTargets(programs[0], programs[2]);
  printRatios(programs[1], programs[2]);
  return 0;
}
