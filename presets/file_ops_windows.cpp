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

#include "presets/file_ops.h"
#include "text/gbk.h"

namespace larkbox {

namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
// An open handle, closed on every path; never holds INVALID_HANDLE_VALUE.
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

UniqueHandle openHandle(const std::wstring& path, DWORD access, DWORD sharing, DWORD creation,
                        DWORD flags) {
  const HANDLE handle =
      ::CreateFileW(path.c_str(), access, sharing, nullptr, creation, flags, nullptr);
  return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// Folders are held shared for reading and writing (so their files can be created,
// renamed and removed) but not for deletion, so the folder itself cannot be renamed or
// removed while the handle is open.
constexpr DWORD kFolderSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kAnySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kAsItself = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;
// The attributes that stand in the way of replacing or removing a name.
constexpr DWORD kProtectingAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
// The attributes a file may carry that a FileStamp keeps.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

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

bool isLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool isFolderAttribute(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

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

// 100-nanosecond steps since 1601-01-01 UTC, as FILETIME counts.
constexpr std::int64_t kStepsPerSecond = 10'000'000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;

FILETIME toFileTime(const FileTime& time) {
  const std::int64_t steps = (time.seconds + kSecondsFrom1601To1970) * kStepsPerSecond +
                             static_cast<std::int64_t>(time.nanoseconds / 100);
  const auto bits = static_cast<std::uint64_t>(steps);
  return {static_cast<DWORD>(bits & 0xFFFFFFFF), static_cast<DWORD>(bits >> 32)};
}

FileTime fromFileTime(const FILETIME& time) {
  const auto steps = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  const std::int64_t sinceEpoch = steps - kSecondsFrom1601To1970 * kStepsPerSecond;
  std::int64_t seconds = sinceEpoch / kStepsPerSecond;
  std::int64_t rest = sinceEpoch % kStepsPerSecond;
  if (rest < 0) {
    rest += kStepsPerSecond;
    --seconds;
  }
  return {seconds, static_cast<std::uint32_t>(rest * 100)};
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

}  // namespace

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

struct FolderHandle::Native {
  UniqueHandle handle;
  std::wstring path;  // final path, children are named below it
  // The folders above this one, down from the one opened by path, held for as long as
  // this one is used: their names are part of this folder's path.
  std::vector<UniqueHandle> above;
};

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
  if (missing == MissingFolder::create && !::CreateDirectoryW(path.c_str(), nullptr) &&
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
  if (!isOpen() || !piece) return EntryKind::unknown;
  // GetFileAttributesW reports a link itself, never its target.
  const DWORD attributes = ::GetFileAttributesW(childPath(native_->path, *piece).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return notFound(::GetLastError()) ? EntryKind::missing : EntryKind::unknown;
  if (isLink(attributes)) return EntryKind::link;
  if (isFolderAttribute(attributes)) return EntryKind::folder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::other;
  return EntryKind::file;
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

// --- NewFile ---

struct NewFile::Native {
  std::wstring folder;  // the folder's final path; the FolderHandle keeps it valid
  UniqueHandle file;
  std::wstring temporary;  // full path of the temporary file
  bool committed = false;
  std::optional<DWORD> exactAttributes;  // from keepAttributes
};

NewFile::NewFile(const FolderHandle& folder) {
  if (!folder.isOpen()) return;
  auto native = std::make_unique<Native>();
  native->folder = folder.native_->path;
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts && !native->file; ++attempt) {
    native->temporary = childPath(native->folder, temporaryName());
    // CREATE_NEW never opens an existing name, a link included; no sharing keeps
    // anyone else out until the file is complete.
    native->file = openHandle(native->temporary, GENERIC_WRITE | DELETE, 0, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    const DWORD error = ::GetLastError();
    if (!native->file && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return;
  }
  if (native->file) native_ = std::move(native);
}

// Removes the temporary name unless it became the final one.
void NewFile::discard() {
  if (native_ == nullptr) return;
  if (native_->file && !native_->committed) {
    // Still ours and open: removed through its own handle.
    deleteThrough(native_->file.get());
  } else if (!native_->committed && !native_->temporary.empty()) {
    ::DeleteFileW(native_->temporary.c_str());
  }
  native_->file.reset();
  native_->temporary.clear();
}

NewFile::~NewFile() { discard(); }

bool NewFile::isOpen() const { return native_ != nullptr && native_->file != nullptr; }

bool NewFile::write(const char* data, std::size_t size) {
  if (!isOpen()) return false;
  while (size > 0) {
    constexpr std::size_t kLargestWrite = 1 << 30;
    const auto chunk = static_cast<DWORD>(size < kLargestWrite ? size : kLargestWrite);
    DWORD written = 0;
    if (!::WriteFile(native_->file.get(), data, chunk, &written, nullptr) || written == 0)
      return false;
    data += written;
    size -= written;
  }
  return true;
}

bool NewFile::setTimes(std::int64_t unixSeconds) {
  if (!isOpen()) return false;
  const FILETIME time = toFileTime({unixSeconds, 0});
  return ::SetFileTime(native_->file.get(), &time, &time, &time) != 0;
}

bool NewFile::setTimes(const FileStamp& stamp) {
  if (!isOpen()) return false;
  const FILETIME access = toFileTime(stamp.access);
  const FILETIME modification = toFileTime(stamp.modification);
  const FILETIME creation = toFileTime(stamp.creation);
  // A stamp without a creation time (all zero) leaves the new file's own.
  const bool hasCreation = stamp.creation != FileTime{};
  return ::SetFileTime(native_->file.get(), hasCreation ? &creation : nullptr, &access,
                       &modification) != 0;
}

bool NewFile::flush() { return isOpen() && ::FlushFileBuffers(native_->file.get()) != 0; }

void NewFile::keepAttributes(std::uint32_t attributes) {
  if (isOpen()) native_->exactAttributes = static_cast<DWORD>(attributes) & kSettableAttributes;
}

namespace {

// The name about to be replaced, made replaceable: a read-only, hidden or system
// attribute is cleared on the name itself (a link's target never changes). Nothing
// there is fine. A folder, or a link to one (which MoveFileExW cannot replace and
// which is never removed to make room), refuses the commit. The cleared attributes,
// to be put back when the replacement fails.
struct Replaceable {
  bool ok = false;
  std::optional<DWORD> clearedFrom;
};

Replaceable makeReplaceable(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {notFound(::GetLastError()), std::nullopt};
  if (isFolderAttribute(attributes)) return {};
  if ((attributes & kProtectingAttributes) == 0) return {true, std::nullopt};
  const UniqueHandle handle = openHandle(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                         kAnySharing, OPEN_EXISTING, kAsItself);
  const std::optional<BY_HANDLE_FILE_INFORMATION> info = informationOf(handle.get());
  if (!info || isFolderAttribute(info->dwFileAttributes)) return {};
  const DWORD old = info->dwFileAttributes;
  if (!setAttributes(handle.get(), old & ~kProtectingAttributes)) return {};
  return {true, old};
}

void putAttributesBack(const std::wstring& path, DWORD attributes) {
  const UniqueHandle handle =
      openHandle(path, FILE_WRITE_ATTRIBUTES, kAnySharing, OPEN_EXISTING, kAsItself);
  if (handle) setAttributes(handle.get(), attributes);
}

}  // namespace

bool NewFile::commit(const Text& name) {
  if (!isOpen()) return false;
  const std::optional<std::wstring> piece = widePiece(name);
  if (!piece) {
    discard();
    return false;
  }
  bool ok = ::CloseHandle(native_->file.release()) != 0;
  const std::wstring target = childPath(native_->folder, *piece);
  const Replaceable replaceable = ok ? makeReplaceable(target) : Replaceable{};
  // MoveFileExW replaces a file or a symbolic link itself, never a link's target.
  ok = replaceable.ok &&
       ::MoveFileExW(native_->temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  if (!ok) {
    if (replaceable.clearedFrom) putAttributesBack(target, *replaceable.clearedFrom);
    discard();
    return false;
  }
  native_->committed = true;
  // Only now, so that the temporary file never becomes read-only: Windows could not
  // remove it then. Also after a "normal" file, since Windows may mark a file for
  // archiving as it is closed.
  putAttributesBack(target, native_->exactAttributes.value_or(FILE_ATTRIBUTE_NORMAL));
  return true;
}

// --- InputFile ---

struct InputFile::Native {
  UniqueHandle file;
  std::uint64_t size = 0;
  FileStamp stamp;
  // Set when the file was opened as a folder's child: its access time is put back
  // when it is closed (Wine cannot keep it from moving while the file is read).
  bool keepAccessTime = false;

  ~Native() {
    if (keepAccessTime) {
      const FILETIME access = toFileTime(stamp.access);
      ::SetFileTime(file.get(), nullptr, &access, nullptr);
    }
  }
};

namespace {

// The stamp and size of an open regular file; nothing for anything else.
std::optional<std::pair<FileStamp, std::uint64_t>> regularFile(HANDLE handle) {
  const std::optional<BY_HANDLE_FILE_INFORMATION> info = informationOf(handle);
  if (!info || isFolderAttribute(info->dwFileAttributes) || ::GetFileType(handle) != FILE_TYPE_DISK)
    return std::nullopt;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle, &size) || size.QuadPart < 0) return std::nullopt;
  FileStamp stamp;
  stamp.attributes = info->dwFileAttributes & kSettableAttributes;
  stamp.access = fromFileTime(info->ftLastAccessTime);
  stamp.modification = fromFileTime(info->ftLastWriteTime);
  stamp.creation = fromFileTime(info->ftCreationTime);
  return std::pair{stamp, static_cast<std::uint64_t>(size.QuadPart)};
}

}  // namespace

InputFile::InputFile(const Text& path) {
  if (path.empty()) return;
  UniqueHandle file = openHandle(widePath(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 OPEN_EXISTING, 0);
  const auto opened = regularFile(file.get());
  if (!opened) return;
  native_ = std::make_unique<Native>();
  native_->file = std::move(file);
  native_->stamp = opened->first;
  native_->size = opened->second;
}

InputFile::InputFile(const FolderHandle& folder, const Text& name) {
  const std::optional<std::wstring> piece = widePiece(name);
  if (!folder.isOpen() || !piece) return;
  const std::wstring path = childPath(folder.native_->path, *piece);
  constexpr DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_DELETE;
  // Writing the attributes is what keeps the access time; a file the user may read but
  // not stamp is read all the same.
  bool canStamp = true;
  UniqueHandle file = openHandle(path, GENERIC_READ | FILE_WRITE_ATTRIBUTES, kSharing,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  if (!file && ::GetLastError() == ERROR_ACCESS_DENIED) {
    canStamp = false;
    file = openHandle(path, GENERIC_READ, kSharing, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  }
  if (plainKind(file.get(), path) != false) return;
  const auto opened = regularFile(file.get());
  if (!opened) return;
  // The stamp is taken first; from here on reading through this handle does not move
  // the access time.
  if (canStamp) {
    const FILETIME keep{0xFFFFFFFF, 0xFFFFFFFF};
    ::SetFileTime(file.get(), nullptr, &keep, nullptr);
  }
  native_ = std::make_unique<Native>();
  native_->file = std::move(file);
  native_->stamp = opened->first;
  native_->size = opened->second;
  native_->keepAccessTime = canStamp;
}

InputFile::~InputFile() = default;

bool InputFile::isOpen() const { return native_ != nullptr; }

std::uint64_t InputFile::size() const { return isOpen() ? native_->size : 0; }

FileStamp InputFile::stamp() const { return isOpen() ? native_->stamp : FileStamp{}; }

bool InputFile::readAt(std::uint64_t offset, char* data, std::size_t size) const {
  if (!isOpen() || offset > native_->size || size > native_->size - offset) return false;
  while (size > 0) {
    constexpr std::size_t kLargestRead = 1 << 30;
    const auto chunk = static_cast<DWORD>(size < kLargestRead ? size : kLargestRead);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    if (!::ReadFile(native_->file.get(), data, chunk, &read, &at) || read == 0) return false;
    data += read;
    offset += read;
    size -= read;
  }
  return true;
}

}  // namespace larkbox
