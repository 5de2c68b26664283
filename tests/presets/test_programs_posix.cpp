/*
 * Starts a program with posix_spawn and collects its end with waitpid. The destructor kills a
 * program nobody has waited for, and kill itself goes through wait, so no zombie stays behind.
 * Once `ended` is set, the pid is neither signalled nor waited for again, since the system may
 * give it to another process.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "test_programs.h"

extern char** environ;

namespace larkbox::testing {

struct StartedProgram::Native {
  pid_t pid = -1;
  bool ended = false;
  int status = 0;
};

StartedProgram::StartedProgram(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments)
    : native_(std::make_unique<Native>()) {
  std::vector<std::string> all = {program.string()};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into `all`, which must not grow from here on.
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  if (::posix_spawn(&native_->pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    native_->pid = -1;
}

StartedProgram::~StartedProgram() {
  if (started() && !native_->ended) kill();
}

bool StartedProgram::started() const { return native_->pid > 0; }

int StartedProgram::wait() {
  if (!started()) return -1;
  if (!native_->ended) {
    while (::waitpid(native_->pid, &native_->status, 0) < 0 && errno == EINTR) {
    }
    native_->ended = true;
  }
  // A program ended by a signal, as after kill, has no exit code and gives -1.
  return WIFEXITED(native_->status) ? WEXITSTATUS(native_->status) : -1;
}

void StartedProgram::kill() {
  if (!started() || native_->ended) return;
  ::kill(native_->pid, SIGKILL);
  wait();
}

}  // namespace larkbox::testing
