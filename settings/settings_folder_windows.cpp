// The roaming application-data folder, where Windows keeps a user's own settings.
#include <windows.h>

#include <shlobj.h>

#include <memory>

#include "settings/settings_folder.h"

namespace larkbox {
namespace {

// Lets unique_ptr give the buffer back through CoTaskMemFree, the release function the shell call
// requires.
struct TaskMemoryFree {
  void operator()(wchar_t* memory) const { ::CoTaskMemFree(memory); }
};

}  // namespace

std::string userSettingsFolder() {
  PWSTR raw = nullptr;
  const HRESULT result =
      ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &raw);
  // Owned before the result is checked, because the buffer must be freed even when the call fails.
  const std::unique_ptr<wchar_t, TaskMemoryFree> path(raw);
  if (FAILED(result) || path == nullptr) return {};
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, path.get(), -1, nullptr, 0, nullptr, nullptr);
  // The count includes the terminating zero, so 0 means failure and 1 an empty path.
  if (bytes <= 1) return {};
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, path.get(), -1, utf8.data(), bytes, nullptr, nullptr);
  // The loop after this stops at three bytes, so a root such as "C:\" keeps its backslash.
  utf8.pop_back();  // the terminating zero
  while (utf8.size() > 3 && utf8.back() == '\\') utf8.pop_back();
  return utf8;
}

}  // namespace larkbox
