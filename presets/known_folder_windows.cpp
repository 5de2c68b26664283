/*
 * Asks the shell for a folder's wide path, takes ownership of the returned buffer at once, and
 * hands back a GBK copy.
 */
#include "presets/known_folder_windows.h"

#include <memory>
#include <string>

#include "text/gbk.h"

namespace larkbox {
namespace {

struct TaskMemoryFree {
  void operator()(wchar_t* memory) const { ::CoTaskMemFree(memory); }
};

}  // namespace

Text knownFolder(REFKNOWNFOLDERID folder) {
  PWSTR raw = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(folder, KF_FLAG_DEFAULT, nullptr, &raw);
  const std::unique_ptr<wchar_t, TaskMemoryFree> path(raw);
  // The null test precedes the look at the first character; an empty path counts as no answer.
  if (FAILED(result) || path == nullptr || path.get()[0] == L'\0') return {};
  const std::wstring wide(path.get());
  Text text = utf16ToGbk(std::u16string(wide.begin(), wide.end()));
  if (text.str().back() != '\\') text = concatText({text, "\\"});
  return text;
}

}  // namespace larkbox
