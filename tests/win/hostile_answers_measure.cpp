// The Windows window under Wine against each hostile answer of
// tests/stats/hostile_api_answers.h and a 16 MiB answer of the old service, each in a
// process of its own: the process's peak working set, the longest the window's thread
// went without handling its messages while the look-up ran, and how long an exit asked
// for two seconds after the click takes (the window released, which cancels the
// look-up and joins its workers). Each is printed beside the same figures of an
// ordinary look-up in the same run, with their ratio. CTest runs it with the tests' TLS
// front (windows.hostile_answers_measure); it fails only when a case could not be run.
// winsock2.h before windows.h, which would otherwise bring the old winsock.h.
#include <winsock2.h>

#include <windows.h>

#include <psapi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "settings/user_settings.h"
#include "stats/lookup_session.h"
#include "tests/stats/hostile_api_answers.h"
#include "tests/win/window_test_support.h"
#include "web/tls_trust.h"
#include "win/program_window.h"

namespace larkbox::win {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr auto kExitAfter = std::chrono::seconds(2);
constexpr char kBaseline[] = "baseline";

struct Measure {
  long long peakKiB = 0;
  long long exitMicroseconds = 0;
  long long longestStallMilliseconds = 0;
  int finishedBeforeExit = 0;
  bool ran = false;
};

long long milliseconds(Clock::duration duration) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

// Closes every message box of this process as it comes up, from a thread of its own:
// the window's thread sits in the box's modal loop meanwhile.
class BoxCloser final {
 public:
  BoxCloser()
      : thread_([this] {
          while (!stop_) {
            EnumWindows(
                [](HWND candidate, LPARAM) -> BOOL {
                  DWORD process = 0;
                  GetWindowThreadProcessId(candidate, &process);
                  if (process == GetCurrentProcessId() &&
                      testing::classOf(candidate) == L"#32770") {
                    PostMessageW(candidate, WM_CLOSE, 0, 0);
                  }
                  return TRUE;
                },
                0);
            Sleep(20);
          }
        }) {}
  ~BoxCloser() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The longest gap between two ticks of a timer of the window's thread, which also
// ticks inside a message box's modal loop.
Clock::time_point lastTick;
long long longestGap = 0;
void CALLBACK onTick(HWND, UINT, UINT_PTR, DWORD) {
  const Clock::time_point now = Clock::now();
  longestGap = std::max(longestGap, milliseconds(now - lastTick));
  lastTick = now;
}

Measure measureOne(const std::string& name) {
  larkbox::testing::RawTestServer server(larkbox::testing::measuredAnswer(name));
  const larkbox::testing::TlsFront tls(server.port());
  const fs::path settings =
      fs::temp_directory_path() / ("larkbox-measure-" + std::to_string(GetCurrentProcessId()));
  fs::create_directories(settings);
  setTrustedCaFile(LARKBOX_WEB_TEST_CERT);
  const ProgramConstants constants = larkbox::testing::measuredConstants(
      name, server.port(), tls.port(), settings.string() + "\\", LARKBOX_WEB_TEST_CERT);
  if (name != larkbox::testing::kServiceCase) {
    storePubgApiKey(settings.string() + "\\", "larkbox-measure-key");
  }

  Measure measure;
  LookUpSession session;
  auto program = std::make_unique<ProgramWindow>(constants, session);
  program->show();
  MainWindow& window = program->window();
  window.setContent(ControlId::NameBox, larkbox::testing::kHostileName);
  const RECT& area = window.view(ControlId::Avatar).area;
  testing::clickAt(window.handle(), {(area.left + area.right) / 2, (area.top + area.bottom) / 2});
  // The window's messages, as its own loop would run them, for two seconds.
  const BoxCloser closer;
  lastTick = Clock::now();
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, &onTick);
  testing::pumpUntil([] { return false; }, kExitAfter);
  KillTimer(nullptr, timer);
  measure.longestStallMilliseconds = longestGap;
  measure.finishedBeforeExit = program->backgroundIdle() ? 1 : 0;
  const Clock::time_point exitAsked = Clock::now();
  program.reset();
  measure.exitMicroseconds =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - exitAsked).count();
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  measure.peakKiB = static_cast<long long>(counters.PeakWorkingSetSize / 1024);
  measure.ran = true;
  fs::remove_all(settings);
  return measure;
}

// Runs this program on one case in a child process, which writes its figures to a file
// (a pipe would stay open in the background processes Wine starts for the child).
Measure measureInChild(const std::string& name) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const fs::path figures = fs::temp_directory_path() /
                           ("larkbox-measure-" + std::to_string(GetCurrentProcessId()) + ".txt");
  fs::remove(figures);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --case \"" +
                         std::wstring(name.begin(), name.end()) + L"\" \"" + figures.wstring() +
                         L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return {};
  }
  WaitForSingleObject(process.hProcess, 300000);
  TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  Measure measure;
  std::ifstream in(figures);
  std::string word;
  measure.ran = static_cast<bool>(in >> word >> measure.peakKiB >> measure.exitMicroseconds >>
                                  measure.longestStallMilliseconds >> measure.finishedBeforeExit) &&
                word == "figures";
  in.close();
  fs::remove(figures);
  return measure;
}

double ratio(long long value, long long base) {
  return base > 0 ? static_cast<double>(value) / static_cast<double>(base) : 0.0;
}

}  // namespace
}  // namespace larkbox::win

int main(int argc, char** argv) {
  using namespace larkbox::win;
  if (argc == 4 && std::string(argv[1]) == "--case") {
    const Measure measure = measureOne(argv[2]);
    std::ofstream(argv[3]) << "figures " << measure.peakKiB << " " << measure.exitMicroseconds
                           << " " << measure.longestStallMilliseconds << " "
                           << measure.finishedBeforeExit << "\n";
    return 0;
  }
  std::vector<std::string> names = {kBaseline};
  for (const larkbox::testing::HostileApiCase& hostile : larkbox::testing::hostileApiCases()) {
    names.push_back(hostile.name);
  }
  names.push_back(larkbox::testing::kServiceCase);
  const Measure baseline = measureInChild(kBaseline);
  std::printf("%-48s %10s %7s %9s %7s %9s %s\n", "answer", "peak MiB", "x base", "exit ms",
              "x base", "stall ms", "look-up done at exit");
  bool allRan = baseline.ran;
  for (const std::string& name : names) {
    const Measure measure = name == kBaseline ? baseline : measureInChild(name);
    allRan = allRan && measure.ran;
    const std::string shown =
        name == larkbox::testing::kServiceCase ? "a 16 MiB answer of the old service" : name;
    std::printf("%-48s %10.1f %7.2f %9.1f %7.2f %9lld %s\n", shown.c_str(),
                measure.peakKiB / 1024.0, ratio(measure.peakKiB, baseline.peakKiB),
                measure.exitMicroseconds / 1000.0,
                ratio(measure.exitMicroseconds, baseline.exitMicroseconds),
                measure.longestStallMilliseconds, measure.finishedBeforeExit ? "yes" : "no");
  }
  return allRan ? 0 : 1;
}
