// Whether a program runs, from a Toolhelp32 snapshot of the processes: each entry
// carries its executable's file name.
#include <windows.h>

#include <tlhelp32.h>

#include <memory>
#include <string>

#include "presets/system_state.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};

}  // namespace

bool isProgramRunning(std::string_view programName) {
  if (programName.empty()) return false;
  const std::u16string units = gbkToUtf16(Text(programName));
  const std::wstring sought(units.begin(), units.end());
  const HANDLE raw = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (raw == INVALID_HANDLE_VALUE) return false;
  const std::unique_ptr<void, HandleCloser> snapshot(raw);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(raw, &entry); more; more = ::Process32NextW(raw, &entry)) {
    if (::CompareStringOrdinal(entry.szExeFile, -1, sought.c_str(), static_cast<int>(sought.size()),
                               TRUE) == CSTR_EQUAL)
      return true;
  }
  return false;
}

}  // namespace larkbox
