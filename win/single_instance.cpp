#include "win/single_instance.h"

#include <windows.h>

#include <memory>

#include "layout/layout.h"
#include "win/run_program.h"
#include "win/wide_text.h"

namespace larkbox::win {
namespace {

// The session's one name: "Local\" keeps it to the user's own session.
constexpr wchar_t kMutexName[] = L"Local\\larkbox-one-window";

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};

// The first window restored, in front and active; a box open over it comes first.
bool bringFirstWindowForward() {
  const std::wstring title = wideFromUtf8(windowLayout().title);
  constexpr int kTries = 30;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (const HWND window = FindWindowW(nullptr, title.c_str())) {
      if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
      SetForegroundWindow(window);
      // A preview or another box the window owns stays above it, with the keyboard.
      const HWND popup = GetLastActivePopup(window);
      if (popup != window) SetForegroundWindow(popup);
      return true;
    }
    // The first one is still building its window.
    Sleep(100);
  }
  return false;
}

}  // namespace

int runProgramOnce(const ProgramConstants& constants) {
  const std::unique_ptr<void, HandleCloser> mutex(CreateMutexW(nullptr, FALSE, kMutexName));
  if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
    bringFirstWindowForward();
    return 0;
  }
  // Without a mutex (the system refused one) the program runs as if it were the only one.
  return runProgram(constants);
}

}  // namespace larkbox::win
