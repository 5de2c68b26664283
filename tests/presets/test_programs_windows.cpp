#include <windows.h>

#include "test_programs.h"

namespace larkbox::testing {

struct StartedProgram::Native {
  PROCESS_INFORMATION process{};
  bool ended = false;
  bool killed = false;
};

namespace {

// An argument quoted as the program's start-up code splits its command line: the
// backslashes before a quote (and before the closing one: a folder's trailing "\")
// doubled, so that they stay backslashes.
std::wstring quoted(const std::wstring& argument) {
  std::wstring result = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    result += c;
  }
  result.append(2 * backslashes, L'\\');
  return result + L"\"";
}

}  // namespace

StartedProgram::StartedProgram(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments)
    : native_(std::make_unique<Native>()) {
  std::wstring commandLine = quoted(program.wstring());
  for (const std::string& argument : arguments)
    commandLine += L" " + quoted(std::wstring(argument.begin(), argument.end()));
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
