#include "presets/file_handles_windows.h"

#include <atomic>

#include "text/gbk.h"

namespace larkbox::windows_files {

UniqueHandle openHandle(const std::wstring& path, DWORD access, DWORD sharing, DWORD creation,
                        DWORD flags) {
  const HANDLE handle =
      ::CreateFileW(path.c_str(), access, sharing, nullptr, creation, flags, nullptr);
  return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

std::wstring widePath(const Text& path) {
  const std::u16string units = gbkToUtf16(path);
  std::wstring wide(units.begin(), units.end());
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

// One piece of a path in UTF-16; nothing when it is not a single name that stays in
// its folder.
std::optional<std::wstring> widePiece(const Text& name) {
  const std::wstring wide = widePath(name);
  if (wide.empty() || wide == L"." || wide == L"..") return std::nullopt;
  if (wide.find_first_of(L"\\:") != std::wstring::npos) return std::nullopt;
  return wide;
}

std::optional<BY_HANDLE_FILE_INFORMATION> informationOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == nullptr || !::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return info;
}

// Whether an object opened as itself is a plain folder (true) or a plain file (false)
// in the eyes of both its handle and its path. Wine shows a folder link made on its
// Unix side as a reparse point only in the attributes read by path.
std::optional<bool> plainKind(HANDLE handle, const std::wstring& path) {
  const std::optional<BY_HANDLE_FILE_INFORMATION> info = informationOf(handle);
  if (!info || isLink(info->dwFileAttributes)) return std::nullopt;
  const DWORD byPath = ::GetFileAttributesW(path.c_str());
  if (byPath == INVALID_FILE_ATTRIBUTES || isLink(byPath)) return std::nullopt;
  const bool folder = isFolderAttribute(info->dwFileAttributes);
  if (folder != isFolderAttribute(byPath)) return std::nullopt;
  return folder;
}

// The resolved path of an open folder, "\\?\C:\..." or "\\?\UNC\...", without a
// trailing backslash except at a drive's root.
std::wstring finalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length =
        ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
  return {};
}

std::wstring childPath(const std::wstring& folder, const std::wstring& name) {
  return !folder.empty() && folder.back() == L'\\' ? folder + name : folder + L'\\' + name;
}

bool setAttributes(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO basic{};  // times of 0 are left as they are
  basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != 0;
}

// Removes the object that the handle (opened as itself, with DELETE access) names.
bool deleteThrough(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

bool notFound(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// A name no one else is likely to use; taken names are skipped by the caller.
std::wstring temporaryName() {
  static std::atomic<unsigned> counter{0};
  return L".larkbox-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
         std::to_wstring(counter++) + L".tmp";
}

}  // namespace larkbox::windows_files
