// A look-up in the real window (Qt, offscreen) against each hostile answer of
// tests/stats/hostile_api_answers.h and a 16 MiB answer of the old service, each in a
// process of its own: the process's peak memory, the longest the window's thread went
// without handling its events while the look-up ran, and how long an exit asked for
// two seconds after the click takes (the window released, which cancels the look-up).
// Each is printed beside the same figures of an ordinary look-up in the same run (the
// baseline), with their ratio.
//
//   build/bench/bench/stats/hostile_answers_bench
//
// The API's answers come over HTTPS through the tests' TLS front, which the bench starts
// (larkbox-tls-front with the tests' certificate) and stops.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/program_window.h"
#include "settings/user_settings.h"
#include "stats/lookup_session.h"
#include "tests/stats/hostile_api_answers.h"
#include "web/tls_trust.h"

extern char** environ;

namespace {

using namespace larkbox;

constexpr int kExitAfterMilliseconds = 2000;
constexpr char kBaseline[] = "baseline";

struct Measure {
  long peakKiB = 0;
  long exitMicroseconds = 0;
  long longestStallMilliseconds = 0;
  bool finishedBeforeExit = false;
};

// One look-up in this process, then the exit.
Measure measureOne(int argc, char** argv, const std::string& name) {
  QApplication app(argc, argv);
  testing::RawTestServer server(testing::measuredAnswer(name));
  const testing::TlsFront tls(server.port());
  QTemporaryDir settings;
  setTrustedCaFile(LARKBOX_WEB_TEST_CERT);
  const ProgramConstants constants = testing::measuredConstants(
      name, server.port(), tls.port(), settings.path().toStdString(), LARKBOX_WEB_TEST_CERT);
  if (name != testing::kServiceCase)
    storePubgApiKey(settings.path().toStdString(), "larkbox-bench-key");

  LookUpSession session;
  auto program = std::make_unique<app::ProgramWindow>(constants, session);
  app::MainWindow* window = &program->window();
  window->show();
  // Message boxes are answered as they come.
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  boxes.start(20);
  // The window's thread handles a timer every 10 ms; the longest gap is its stall.
  QElapsedTimer sinceTick;
  long longest = 0;
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    longest = std::max<long>(longest, static_cast<long>(sinceTick.restart()));
  });
  ticks.start(10);
  sinceTick.start();

  window->setContent(ControlId::NameBox, testing::kHostileName);
  QWidget* avatar = window->controlWidget(ControlId::Avatar);
  QTest::mouseClick(avatar, Qt::LeftButton, {}, avatar->rect().center());
  QTest::qWait(kExitAfterMilliseconds);
  Measure measure;
  measure.finishedBeforeExit = program->backgroundIdle();
  measure.longestStallMilliseconds = longest;
  QElapsedTimer exit;
  exit.start();
  program.reset();
  measure.exitMicroseconds = static_cast<long>(exit.nsecsElapsed() / 1000);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  measure.peakKiB = usage.ru_maxrss;
  return measure;
}

// Runs this program on one case in a child process and reads its one line of figures.
Measure measureInChild(const char* self, const std::string& name) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::string caseArgument = name;
  char* arguments[] = {const_cast<char*>(self), const_cast<char*>("--case"), caseArgument.data(),
                       nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string output;
  char buffer[256];
  ssize_t got = 0;
  while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
    output.append(buffer, static_cast<std::size_t>(got));
  close(pipeEnds[0]);
  if (spawned != 0) return {};
  waitpid(child, nullptr, 0);
  Measure measure;
  int finished = 0;
  const std::size_t line = output.rfind("figures ");
  if (line != std::string::npos) {
    std::sscanf(output.c_str() + line, "figures %ld %ld %ld %d", &measure.peakKiB,
                &measure.exitMicroseconds, &measure.longestStallMilliseconds, &finished);
  }
  measure.finishedBeforeExit = finished != 0;
  return measure;
}

// The tests' TLS front, for the API's answers; stopped when the object goes.
class TlsFrontProcess final {
 public:
  TlsFrontProcess() {
    portFile_ = dir_.filePath("tls-front.port").toStdString();
    const char* arguments[] = {
        LARKBOX_TLS_FRONT_PROGRAM, "--cert",      LARKBOX_WEB_TEST_CERT, "--key",
        LARKBOX_WEB_TEST_KEY,      "--port-file", portFile_.c_str(),     nullptr};
    posix_spawn(&pid_, LARKBOX_TLS_FRONT_PROGRAM, nullptr, nullptr, const_cast<char**>(arguments),
                environ);
    for (int wait = 0; wait < 100 && !std::ifstream(portFile_).good(); ++wait) usleep(50000);
    setenv("LARKBOX_TLS_FRONT_PORT_FILE", portFile_.c_str(), 1);
  }
  ~TlsFrontProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  QTemporaryDir dir_;
  std::string portFile_;
  pid_t pid_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (argc == 3 && std::string(argv[1]) == "--case") {
    const Measure measure = measureOne(1, argv, argv[2]);
    std::printf("figures %ld %ld %ld %d\n", measure.peakKiB, measure.exitMicroseconds,
                measure.longestStallMilliseconds, measure.finishedBeforeExit ? 1 : 0);
    return 0;
  }
  const TlsFrontProcess front;
  std::vector<std::string> names = {kBaseline};
  for (const testing::HostileApiCase& hostile : testing::hostileApiCases())
    names.push_back(hostile.name);
  names.push_back(testing::kServiceCase);
  const Measure baseline = measureInChild(argv[0], kBaseline);
  std::printf("%-48s %10s %7s %9s %7s %9s %s\n", "answer", "peak MiB", "x base", "exit ms",
              "x base", "stall ms", "look-up done at exit");
  for (const std::string& name : names) {
    const Measure measure = name == kBaseline ? baseline : measureInChild(argv[0], name);
    const std::string shown =
        name == testing::kServiceCase ? "a 16 MiB answer of the old service" : name;
    std::printf(
        "%-48s %10.1f %7.2f %9.1f %7.2f %9ld %s\n", shown.c_str(), measure.peakKiB / 1024.0,
        baseline.peakKiB > 0 ? static_cast<double>(measure.peakKiB) / baseline.peakKiB : 0.0,
        measure.exitMicroseconds / 1000.0,
        baseline.exitMicroseconds > 0
            ? static_cast<double>(measure.exitMicroseconds) / baseline.exitMicroseconds
            : 0.0,
        measure.longestStallMilliseconds, measure.finishedBeforeExit ? "yes" : "no");
  }
  return 0;
}
