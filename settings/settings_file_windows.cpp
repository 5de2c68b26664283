// The settings file on Windows: the same steps as on POSIX, with handles. The
// "larkbox" folder and the file are opened as themselves (FILE_FLAG_OPEN_REPARSE_POINT)
// and refused when they are reparse points (symbolic links, junctions), and the
// "larkbox" folder is held without delete sharing while the file is replaced, so its
// name keeps meaning the folder that was checked.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "settings/settings_leftovers.h"

namespace larkbox {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

constexpr DWORD kFolderSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

UniqueHandle openHandle(const std::wstring& path, DWORD access, DWORD sharing, DWORD creation,
                        DWORD flags) {
  const HANDLE handle =
      ::CreateFileW(path.c_str(), access, sharing, nullptr, creation, flags, nullptr);
  return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

std::wstring wideFromUtf8(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length = static_cast<int>(utf8.size());
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), units);
  return wide;
}

bool notFound(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// What was found at a name opened as itself.
enum class Found { Missing, PlainFolder, PlainFile, Other };

// Whether the object is a plain folder or file in the eyes of both its handle and its
// path (Wine shows a folder link of its Unix side as a reparse point only by path).
Found kindOf(const UniqueHandle& handle, const std::wstring& path) {
  if (!handle) return notFound(::GetLastError()) ? Found::Missing : Found::Other;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle.get(), &info)) return Found::Other;
  const DWORD byPath = ::GetFileAttributesW(path.c_str());
  if (byPath == INVALID_FILE_ATTRIBUTES) return Found::Other;
  const DWORD either = info.dwFileAttributes | byPath;
  if ((either & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return Found::Other;
  const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (folder != ((byPath & FILE_ATTRIBUTE_DIRECTORY) != 0)) return Found::Other;
  return folder ? Found::PlainFolder : Found::PlainFile;
}

// The configuration folder, links on its path followed (it is the user's own); made
// when missing and its parent exists.
std::optional<UniqueHandle> openConfigFolder(const std::wstring& path, bool create, bool& missing) {
  UniqueHandle folder = openHandle(path, FILE_READ_ATTRIBUTES, kFolderSharing, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS);
  missing = !folder && notFound(::GetLastError());
  if (missing && create && ::CreateDirectoryW(path.c_str(), nullptr)) {
    folder = openHandle(path, FILE_READ_ATTRIBUTES, kFolderSharing, OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!folder || !::GetFileInformationByHandle(folder.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return std::nullopt;
  missing = false;
  return folder;
}

// The "larkbox" folder inside it, never through a link; made when missing.
std::optional<UniqueHandle> openOwnFolder(const std::wstring& path, bool create, bool& missing) {
  if (create) ::CreateDirectoryW(path.c_str(), nullptr);
  UniqueHandle folder = openHandle(path, FILE_READ_ATTRIBUTES, kFolderSharing, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  const Found found = kindOf(folder, path);
  missing = found == Found::Missing;
  if (found != Found::PlainFolder) return std::nullopt;
  return folder;
}

bool writeAll(HANDLE file, std::string_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(text.size() < (1u << 30) ? text.size() : (1u << 30));
    if (!::WriteFile(file, text.data(), chunk, &written, nullptr) || written == 0) return false;
    text.remove_prefix(written);
  }
  return true;
}

// A name no other writer uses at the same time: the process id and a counter.
std::wstring temporaryName() {
  static std::atomic<unsigned> counter{0};
  return wideFromUtf8(settingsTemporaryName(::GetCurrentProcessId(), counter.fetch_add(1)));
}

bool processIsGone(std::uint64_t processId) {
  const auto id = static_cast<DWORD>(processId);
  if (id == 0 || id != processId) return false;
  const UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!process) return ::GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  return ::GetExitCodeProcess(process.get(), &code) && code != STILL_ACTIVE;
}

// Removes the temporary files that writers killed before their rename left behind
// (settings_leftovers.h). Only names of that form whose writer is gone are touched;
// DeleteFileW removes a link itself and refuses folders.
void removeLeftovers(const std::wstring& ownPath) {
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = ownPath + L"\\" + wideFromUtf8(kSettingsTemporaryPrefix) + L"*";
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> stale;
  do {
    const std::wstring name = found.cFileName;
    // Our names are ASCII: anything else is not ours.
    if (std::any_of(name.begin(), name.end(), [](wchar_t c) { return c > 0x7F; })) continue;
    const std::optional<std::uint64_t> writer =
        settingsTemporaryWriter(std::string(name.begin(), name.end()));
    if (writer && processIsGone(*writer)) stale.push_back(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  for (const std::wstring& name : stale) ::DeleteFileW((ownPath + L"\\" + name).c_str());
}

}  // namespace

SettingsFileText readSettingsFile(const std::string& configFolder) {
  SettingsFileText result;
  if (configFolder.empty()) return result;
  const std::wstring config = wideFromUtf8(configFolder);
  bool missing = false;
  if (!openConfigFolder(config, false, missing)) {
    if (!missing) result.state = SettingsFileState::Unusable;
    return result;
  }
  const std::wstring ownPath = config + L"\\" + wideFromUtf8(kSettingsSubfolder);
  const std::optional<UniqueHandle> own = openOwnFolder(ownPath, false, missing);
  if (!own) {
    if (!missing) result.state = SettingsFileState::Unusable;
    return result;
  }
  const std::wstring filePath = ownPath + L"\\" + wideFromUtf8(kSettingsFileName);
  const UniqueHandle file = openHandle(filePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  const Found found = kindOf(file, filePath);
  if (found == Found::Missing) return result;
  result.state = SettingsFileState::Unusable;
  if (found != Found::PlainFile || ::GetFileType(file.get()) != FILE_TYPE_DISK) return result;
  std::string text;
  char buffer[4096];
  while (true) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return result;
    if (got == 0) break;
    text.append(buffer, got);
    if (text.size() > kMaxSettingsFileBytes) return result;
  }
  result.state = SettingsFileState::Read;
  result.text = std::move(text);
  return result;
}

bool writeSettingsFile(const std::string& configFolder, std::string_view text) {
  if (configFolder.empty()) return false;
  const std::wstring config = wideFromUtf8(configFolder);
  bool missing = false;
  const std::optional<UniqueHandle> configHandle = openConfigFolder(config, true, missing);
  if (!configHandle) return false;
  const std::wstring ownPath = config + L"\\" + wideFromUtf8(kSettingsSubfolder);
  const std::optional<UniqueHandle> own = openOwnFolder(ownPath, true, missing);
  if (!own) return false;
  removeLeftovers(ownPath);

  const std::wstring temporary = ownPath + L"\\" + temporaryName();
  UniqueHandle file = openHandle(temporary, GENERIC_WRITE | DELETE, 0, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (!file) return false;
  const bool written = writeAll(file.get(), text) && ::FlushFileBuffers(file.get());
  if (!written) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition);
    return false;
  }
  const bool closed = ::CloseHandle(file.release()) != 0;
  // MoveFileExW replaces a file or a symbolic link itself, never a link's target, and
  // refuses a folder of that name.
  if (!closed ||
      !::MoveFileExW(temporary.c_str(), (ownPath + L"\\" + wideFromUtf8(kSettingsFileName)).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace larkbox
