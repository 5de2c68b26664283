// Other programs a test starts: the preset runner (preset_runner.cpp), started with
// its arguments, waited for, or ended at once as kill -9 ends a program.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace larkbox::testing {

class StartedProgram final {
 public:
  // Starts the program with the arguments (ASCII); not started when it cannot be.
  // POSIX: posix_spawn. Windows: CreateProcessW, each argument quoted.
  StartedProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);
  // Ends the program at once when it still runs, and waits for it.
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  bool started() const;
  // Waits for the program to end; its exit code, or -1 when it did not end by itself.
  int wait();
  // Ends the program at once, as a power switch would: no handler, no clean-up of its
  // own runs (SIGKILL; TerminateProcess). Then waits for it.
  void kill();

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace larkbox::testing
