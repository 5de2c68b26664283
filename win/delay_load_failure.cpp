#include "win/delay_load_failure.h"

#include <windows.h>

#include <delayimp.h>

#include <cstring>
#include <string>

#include "layout/layout.h"
#include "win/common_controls.h"
#include "win/wide_text.h"

namespace larkbox::win {
namespace {

std::wstring systemText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring result = length > 0 ? std::wstring(text, length) : std::to_wstring(error);
  LocalFree(text);
  // The system's text ends in a line break.
  result.erase(result.find_last_not_of(L"\r\n ") + 1);
  return result;
}

// Names of DLLs and functions are ASCII.
std::wstring fromAscii(const char* text) { return std::wstring(text, text + std::strlen(text)); }

FARPROC WINAPI failedDelayLoad(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliFailLoadLib && notification != dliFailGetProc) return nullptr;
  std::wstring message = systemText(info->dwLastError) + L"\n" + fromAscii(info->szDll);
  if (notification == dliFailGetProc) {
    message += L": " + (info->dlp.fImportByName ? fromAscii(info->dlp.szProcName)
                                                : L"#" + std::to_wstring(info->dlp.dwOrdinal));
  }
  {
    const CommonControls6 styled;
    MessageBoxW(nullptr, message.c_str(), wideFromUtf8(windowLayout().title).c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
  }
  // The call cannot go on. TerminateProcess rather than ExitProcess: no clean-up runs
  // under the feet of the other threads (a killed larkbox loses no player file,
  // docs/notes/presets.md).
  TerminateProcess(GetCurrentProcess(), info->dwLastError);
  return nullptr;
}

}  // namespace

void reportFailedDelayLoads() { __pfnDliFailureHook2 = &failedDelayLoad; }

}  // namespace larkbox::win
