// The shell every front end shares: the exit-handler list and the start-up sequence
// from the first step to the exit code. The real windows run this sequence in their
// own tests (Qt's exit_test, the Windows program under Wine); here a window that only
// records what start-up asks of it shows the order, and one that cannot be built shows
// the fatal path.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings/secret_memory.h"
#include "shell/exit_handlers.h"
#include "shell/global_objects.h"
#include "shell/program_start.h"

namespace larkbox {
namespace {

std::vector<std::string> steps;

void first() { steps.push_back("first"); }
void second() { steps.push_back("second"); }
void third() { steps.push_back("third"); }
void recordExitHandler() { steps.push_back("exit handler"); }

TEST(ExitHandlerList, RunsEachRoutineOnceInRegistrationOrder) {
  steps.clear();
  ExitHandlerList list;
  list.add(&first);
  list.add(&second);
  list.add(&first);  // already listed: ignored
  list.add(nullptr);
  list.add(&third);
  list.runAll();
  EXPECT_EQ(steps, (std::vector<std::string>{"first", "second", "third"}));
  // Each runs once: a second run finds the list empty.
  list.runAll();
  EXPECT_EQ(steps.size(), 3U);
}

// Marks the session a window is built with; a fresh session, as the next start-up would
// make it, carries no mark.
const Text kMark = "built with this session";

// Records what start-up asks of its window, and what the program's state is then.
class RecordingWindow final : public StartUpWindow {
 public:
  explicit RecordingWindow(LookUpSession& session) {
    steps.push_back(&createGlobalObjects() == &session ? "built with the program's session"
                                                       : "built with another session");
    session.enteredApiKey = kMark;
  }
  ~RecordingWindow() override { steps.push_back("window released"); }
  void raiseCreated() override { steps.push_back("created"); }
  void show() override { steps.push_back("shown"); }
  void runUntilDestroyed() override { steps.push_back("message loop"); }
};

TEST(StartUp, RunsItsStepsInOrderAndEndsWithZero) {
  steps.clear();
  exitHandlers().add(&recordExitHandler);
  FrontEnd frontEnd;
  frontEnd.buildWindow = [](const ProgramConstants&, LookUpSession& session) {
    return std::make_unique<RecordingWindow>(session);
  };
  frontEnd.reportFatal = [](const std::string&) { steps.push_back("fatal"); };

  EXPECT_EQ(startUp(ProgramConstants{}, frontEnd), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"built with the program's session", "created", "shown",
                                             "message loop", "window released", "exit handler"}));
  // The exit clean-up ran too: the session went with it, and the list is spent.
  EXPECT_TRUE(createGlobalObjects().enteredApiKey.empty());
  destroyGlobalObjects();
  exitHandlers().runAll();
  EXPECT_EQ(steps.size(), 6U);
}

#if defined(__linux__)
// The key is read only after start-up has kept the process out of core dumps: a crash
// writes no core file holding it.
TEST(StartUp, KeepsTheProcessOutOfCoreDumpsBeforeTheWindowIsBuilt) {
  ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
  ASSERT_FALSE(secretsKeptOutOfCoreDumps());
  bool keptWhenBuilt = false;
  FrontEnd frontEnd;
  frontEnd.buildWindow = [&keptWhenBuilt](const ProgramConstants&, LookUpSession& session) {
    keptWhenBuilt = secretsKeptOutOfCoreDumps();
    return std::make_unique<RecordingWindow>(session);
  };
  frontEnd.reportFatal = [](const std::string&) {};
  EXPECT_EQ(startUp(ProgramConstants{}, frontEnd), 0);
  EXPECT_TRUE(keptWhenBuilt);
  EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
  // The rest of the test program may dump again.
  ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
}
#endif

TEST(StartUp, AWindowThatCannotBeBuiltIsReportedAndEndsWithMinusOne) {
  steps.clear();
  exitHandlers().add(&recordExitHandler);
  std::string message;
  FrontEnd frontEnd;
  frontEnd.buildWindow = [](const ProgramConstants&,
                            LookUpSession& session) -> std::unique_ptr<StartUpWindow> {
    session.enteredApiKey = kMark;
    throw std::runtime_error("no window class");
  };
  frontEnd.reportFatal = [&message](const std::string& given) {
    steps.push_back("fatal");
    message = given;
  };

  EXPECT_EQ(startUp(ProgramConstants{}, frontEnd), -1);
  EXPECT_EQ(steps, (std::vector<std::string>{"fatal"}));
  EXPECT_EQ(message, "主窗口无法创建，程序将退出。\nno window class");
  // No exit handler ran: the session is still there, and both handlers are still listed.
  EXPECT_EQ(createGlobalObjects().enteredApiKey, kMark);
  exitHandlers().runAll();
  EXPECT_EQ(steps, (std::vector<std::string>{"fatal", "exit handler"}));
  EXPECT_TRUE(createGlobalObjects().enteredApiKey.empty());
  destroyGlobalObjects();
}

}  // namespace
}  // namespace larkbox
