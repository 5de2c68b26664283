#include <windows.h>

#include "test_programs.h"

namespace larkbox::testing {

struct StartedProgram::Native {
  PROCESS_INFORMATION process{};
  bool ended = false;
  bool killed = false;
};

StartedProgram::StartedProgram(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments)
    : native_(std::make_unique<Native>()) {
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  for (const std::string& argument : arguments)
    commandLine += L" \"" + std::wstring(argument.begin(), argument.end()) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &native_->process))
    native_->process = {};
}

StartedProgram::~StartedProgram() {
  if (!started()) return;
  kill();
  ::CloseHandle(native_->process.hThread);
  ::CloseHandle(native_->process.hProcess);
}

bool StartedProgram::started() const { return native_->process.hProcess != nullptr; }

int StartedProgram::wait() {
  if (!started()) return -1;
  ::WaitForSingleObject(native_->process.hProcess, INFINITE);
  native_->ended = true;
  DWORD code = 0;
  if (native_->killed || !::GetExitCodeProcess(native_->process.hProcess, &code)) return -1;
  return static_cast<int>(code);
}

void StartedProgram::kill() {
  if (!started() || native_->ended) return;
  // TerminateProcess ends the program where it stands, as SIGKILL does.
  native_->killed = ::TerminateProcess(native_->process.hProcess, 137) != 0;
  wait();
}

}  // namespace larkbox::testing
