// Asks Windows about larkbox's window from outside it, for tests/win/program_test.sh:
//   window_probe minimise   minimises the window, as its task-bar button would; exit
//                           code 0 once it is minimised
//   window_probe state      prints "minimised <0|1> foreground <0|1>": whether the window
//                           is minimised, and whether it or a box it owns is the
//                           foreground window
// Exit code 3 when there is no window of larkbox's title.
#include <windows.h>

#include <cstdio>
#include <string>

#include "layout/layout.h"
#include "win/wide_text.h"

int wmain(int argc, wchar_t** argv) {
  const std::wstring title = larkbox::win::wideFromUtf8(larkbox::windowLayout().title);
  const HWND window = FindWindowW(nullptr, title.c_str());
  if (window == nullptr) return 3;
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"minimise") {
    ShowWindow(window, SW_MINIMIZE);
    for (int waited = 0; waited < 50 && !IsIconic(window); ++waited) Sleep(100);
    return IsIconic(window) ? 0 : 1;
  }
  if (command == L"state") {
    const HWND foreground = GetForegroundWindow();
    const bool ours = foreground == window || GetWindow(foreground, GW_OWNER) == window;
    std::printf("minimised %d foreground %d\n", IsIconic(window) ? 1 : 0, ours ? 1 : 0);
    return 0;
  }
  return 2;
}
