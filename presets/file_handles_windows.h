// What the Windows files of the file layer (file_ops_windows.cpp,
// file_streams_windows.cpp) share: handles that close themselves, the sharing and
// attribute masks, UTF-16 paths, and a folder handle's native part.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "presets/file_ops.h"

namespace larkbox::windows_files {

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
// An open handle, closed on every path; never holds INVALID_HANDLE_VALUE.
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

UniqueHandle openHandle(const std::wstring& path, DWORD access, DWORD sharing, DWORD creation,
                        DWORD flags);

// Folders are held shared for reading and writing (so their files can be created,
// renamed and removed) but not for deletion, so the folder itself cannot be renamed or
// removed while the handle is open.
inline constexpr DWORD kFolderSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
inline constexpr DWORD kAnySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
inline constexpr DWORD kAsItself = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;
// The attributes that stand in the way of replacing or removing a name.
inline constexpr DWORD kProtectingAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
// The attributes a file may carry that a FileStamp keeps.
inline constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                             FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                             FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// A program path in UTF-16, "/" made "\\".
std::wstring widePath(const Text& path);

// One piece of a path in UTF-16; nothing when it is not a single name that stays in
// its folder.
std::optional<std::wstring> widePiece(const Text& name);

std::optional<BY_HANDLE_FILE_INFORMATION> informationOf(HANDLE handle);

inline bool isLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
inline bool isFolderAttribute(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether an object opened as itself is a plain folder (true) or a plain file (false)
// in the eyes of both its handle and its path. Wine shows a folder link made on its
// Unix side as a reparse point only in the attributes read by path.
std::optional<bool> plainKind(HANDLE handle, const std::wstring& path);

// The resolved path of an open folder, "\\?\C:\..." or "\\?\UNC\...", without a
// trailing backslash except at a drive's root.
std::wstring finalPath(HANDLE handle);

std::wstring childPath(const std::wstring& folder, const std::wstring& name);

bool setAttributes(HANDLE handle, DWORD attributes);

// Removes the object that the handle (opened as itself, with DELETE access) names.
bool deleteThrough(HANDLE handle);

bool notFound(DWORD error);

// A name no one else is likely to use; taken names are skipped by the caller.
std::wstring temporaryName();

}  // namespace larkbox::windows_files

namespace larkbox {

struct FolderHandle::Native {
  windows_files::UniqueHandle handle;
  std::wstring path;  // final path, children are named below it
  // The folders above this one, down from the one opened by path, held for as long as
  // this one is used: their names are part of this folder's path.
  std::vector<windows_files::UniqueHandle> above;
};

}  // namespace larkbox
