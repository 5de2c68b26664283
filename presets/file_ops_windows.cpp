// Windows side of the file layer: program paths become UTF-16 through code page 936,
// "/" becomes "\", and everything below a folder the caller named is reached by the
// folder's resolved path while every folder on the way is held open without delete
// sharing, so that none of them can be renamed or swapped for a link while in use.
// "Link" means any reparse point: symbolic links, junctions and mount points alike.
//
// Children are named by the folder's final path ("\\?\C:\..."), so that Windows does
// not rewrite a name on the way (trailing dots and blanks, device names such as "CON"):
// the name written is the name checked.
#include <windows.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "presets/file_handles_windows.h"
#include "presets/file_ops.h"
#include "presets/file_time_windows.h"
#include "text/gbk.h"

namespace larkbox {

using namespace windows_files;

std::string nativePath(const Text& path) {
  std::string native = gbkToUtf8(path);
  for (char& c : native) {
    if (c == '/') c = '\\';
  }
  return native;
}

bool deleteFile(const Text& path) {
  // DeleteFileW removes a symbolic link itself and refuses a folder.
  return !path.empty() && ::DeleteFileW(widePath(path).c_str()) != 0;
}

namespace {

// What is at a path, links followed: nothing when nothing can be opened there.
std::optional<BY_HANDLE_FILE_INFORMATION> followedInformation(const Text& path) {
  if (path.empty()) return std::nullopt;
  const UniqueHandle handle = openHandle(widePath(path), FILE_READ_ATTRIBUTES, kAnySharing,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  return informationOf(handle.get());
}

}  // namespace

bool isFile(const Text& path) {
  const std::optional<BY_HANDLE_FILE_INFORMATION> info = followedInformation(path);
  return info && !isFolderAttribute(info->dwFileAttributes);
}

bool isFolder(const Text& path) {
  const std::optional<BY_HANDLE_FILE_INFORMATION> info = followedInformation(path);
  return info && isFolderAttribute(info->dwFileAttributes);
}

bool createFolder(const Text& path) {
  if (path.empty()) return false;
  if (::CreateDirectoryW(widePath(path).c_str(), nullptr)) return true;
  return ::GetLastError() == ERROR_ALREADY_EXISTS && isFolder(path);
}

// --- FolderHandle ---

FolderHandle::FolderHandle() = default;
FolderHandle::~FolderHandle() = default;
FolderHandle::FolderHandle(FolderHandle&&) noexcept = default;
FolderHandle& FolderHandle::operator=(FolderHandle&&) noexcept = default;

bool FolderHandle::isOpen() const { return native_ != nullptr; }

FolderHandle FolderHandle::open(const Text& path) {
  FolderHandle folder;
  if (path.empty()) return folder;
  UniqueHandle handle = openHandle(widePath(path), FILE_READ_ATTRIBUTES, kFolderSharing,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  const std::optional<BY_HANDLE_FILE_INFORMATION> info = informationOf(handle.get());
  if (!info || !isFolderAttribute(info->dwFileAttributes)) return folder;
  std::wstring resolved = finalPath(handle.get());
  if (resolved.empty()) return folder;
  folder.native_ = std::make_unique<Native>();
  folder.native_->handle = std::move(handle);
  folder.native_->path = std::move(resolved);
  return folder;
}

namespace {

UniqueHandle duplicate(HANDLE handle) {
  HANDLE copy = nullptr;
  const HANDLE process = ::GetCurrentProcess();
  if (!::DuplicateHandle(process, handle, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return UniqueHandle(copy);
}

}  // namespace

FolderHandle FolderHandle::openChild(const Text& name, MissingFolder missing) const {
  FolderHandle child;
  const std::optional<std::wstring> piece = widePiece(name);
  if (!isOpen() || !piece) return child;
  const std::wstring path = childPath(native_->path, *piece);
  // CreateDirectoryW never follows a link of that name: it fails with
  // ERROR_ALREADY_EXISTS, and the open below then refuses the link.
  if (missing == MissingFolder::Create && !::CreateDirectoryW(path.c_str(), nullptr) &&
      ::GetLastError() != ERROR_ALREADY_EXISTS)
    return child;
  UniqueHandle handle =
      openHandle(path, FILE_READ_ATTRIBUTES, kFolderSharing, OPEN_EXISTING, kAsItself);
  if (plainKind(handle.get(), path) != true) return child;

  auto native = std::make_unique<Native>();
  native->handle = std::move(handle);
  native->path = path;
  for (const UniqueHandle& held : native_->above) {
    native->above.push_back(duplicate(held.get()));
    if (!native->above.back()) return child;
  }
  native->above.push_back(duplicate(native_->handle.get()));
  if (!native->above.back()) return child;
  child.native_ = std::move(native);
  return child;
}

EntryKind FolderHandle::entryKind(const Text& name) const {
  const std::optional<std::wstring> piece = widePiece(name);
  if (!isOpen() || !piece) return EntryKind::Unknown;
  // GetFileAttributesW reports a link itself, never its target.
  const DWORD attributes = ::GetFileAttributesW(childPath(native_->path, *piece).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return notFound(::GetLastError()) ? EntryKind::Missing : EntryKind::Unknown;
  if (isLink(attributes)) return EntryKind::Link;
  if (isFolderAttribute(attributes)) return EntryKind::Folder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::Other;
  return EntryKind::File;
}

bool FolderHandle::removeFile(const Text& name) const {
  const std::optional<std::wstring> piece = widePiece(name);
  if (!isOpen() || !piece) return false;
  const std::wstring path = childPath(native_->path, *piece);
  const UniqueHandle handle =
      openHandle(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kAnySharing,
                 OPEN_EXISTING, kAsItself);
  if (!handle) return notFound(::GetLastError());
  const std::optional<BY_HANDLE_FILE_INFORMATION> info = informationOf(handle.get());
  if (!info) return false;
  const DWORD attributes = info->dwFileAttributes;
  // A folder is never removed here; a link to one is, as itself. (Wine shows a folder
  // link of its Unix side as a plain folder through the handle, so it is refused.)
  if (isFolderAttribute(attributes) && !isLink(attributes)) return false;
  // A read-only name cannot be removed; the attribute is cleared on the name itself.
  const bool cleared = (attributes & kProtectingAttributes) != 0;
  if (cleared && !setAttributes(handle.get(), attributes & ~kProtectingAttributes)) return false;
  if (deleteThrough(handle.get())) return true;
  if (cleared) setAttributes(handle.get(), attributes);
  return false;
}

bool FolderHandle::removeFolder(const Text& name) const {
  const std::optional<std::wstring> piece = widePiece(name);
  if (!isOpen() || !piece) return false;
  const std::wstring path = childPath(native_->path, *piece);
  const UniqueHandle handle =
      openHandle(path, DELETE | FILE_READ_ATTRIBUTES, kAnySharing, OPEN_EXISTING, kAsItself);
  if (!handle) return notFound(::GetLastError());
  // Only a plain folder; removing one that holds anything fails.
  return plainKind(handle.get(), path) == true && deleteThrough(handle.get());
}

bool FolderHandle::flush() const {
  if (!isOpen()) return false;
  // FlushFileBuffers needs write access: a second handle, opened as the folder itself.
  // Where the folder may not be opened so, the renames into it were still written
  // through (NewFile::commit), which is the system's own promise for them.
  const UniqueHandle writable =
      openHandle(native_->path, GENERIC_WRITE, kAnySharing, OPEN_EXISTING, kAsItself);
  if (!writable) return ::GetLastError() == ERROR_ACCESS_DENIED;
  // ERROR_INVALID_FUNCTION: the file system keeps no such thing to flush.
  return ::FlushFileBuffers(writable.get()) != 0 || ::GetLastError() == ERROR_INVALID_FUNCTION;
}

std::optional<std::vector<Text>> FolderHandle::names() const {
  if (!isOpen()) return std::nullopt;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(childPath(native_->path, L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<Text> names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..")
      names.push_back(utf16ToGbk(std::u16string(name.begin(), name.end())));
  } while (::FindNextFileW(search, &found));
  const bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
  ::FindClose(search);
  if (!complete) return std::nullopt;
  return names;
}

// --- FileLock ---

struct FileLock::Native {
  // Closing the handle releases the lock.
  UniqueHandle file;
};

FileLock::FileLock() = default;
FileLock::~FileLock() = default;
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;

FileLock FileLock::tryLock(const FolderHandle& folder, const Text& name) {
  FileLock lock;
  const std::optional<std::wstring> piece = widePiece(name);
  if (!folder.isOpen() || !piece) return lock;
  const std::wstring path = childPath(folder.native_->path, *piece);
  // Shared for everything, so that every larkbox can open it; the lock is what
  // excludes.
  UniqueHandle file = openHandle(path, GENERIC_READ | GENERIC_WRITE, kAnySharing, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  // A plain file; GetFileType is not asked, since under Wine it moves the access time.
  if (plainKind(file.get(), path) != false) return lock;
  // A lock on the first byte, past the end of the empty file, as Windows allows; it
  // belongs to this handle, so a second handle in this process is shut out too.
  OVERLAPPED first{};
  if (!::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &first)) {
    const DWORD error = ::GetLastError();
    lock.status_ =
        error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? Status::Busy : Status::Failed;
    return lock;
  }
  lock.native_ = std::make_unique<Native>();
  lock.native_->file = std::move(file);
  lock.status_ = Status::Locked;
  return lock;
}

}  // namespace larkbox
