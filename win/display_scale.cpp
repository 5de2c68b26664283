#include "win/display_scale.h"

namespace larkbox::win {
namespace {

using GetDpiForWindowCall = UINT(WINAPI*)(HWND);

GetDpiForWindowCall getDpiForWindow() {
  static const GetDpiForWindowCall call = [] {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    FARPROC found = user != nullptr ? GetProcAddress(user, "GetDpiForWindow") : nullptr;
    // The address is the function's; the cast through void* keeps the compiler from
    // warning about the different signatures of FARPROC and the call.
    return reinterpret_cast<GetDpiForWindowCall>(reinterpret_cast<void*>(found));
  }();
  return call;
}

}  // namespace

unsigned windowDpi(HWND window) {
  if (const GetDpiForWindowCall call = getDpiForWindow()) {
    const UINT dpi = call(window);
    if (dpi > 0) return dpi;
  }
  HDC dc = GetDC(window);
  const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  if (dc != nullptr) ReleaseDC(window, dc);
  return dpi > 0 ? static_cast<unsigned>(dpi) : kLayoutDpi;
}

Rect workArea(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return {};
  const RECT& work = info.rcWork;
  return {work.left, work.top, work.right - work.left, work.bottom - work.top};
}

}  // namespace larkbox::win
