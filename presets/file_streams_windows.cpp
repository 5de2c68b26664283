// Windows side of the file layer's files: a new file written under a temporary name
// and renamed into place (NewFile), and a file read as it stands (InputFile), both
// reached through an open folder as file_ops_windows.cpp says.
#include <windows.h>

#include <optional>
#include <string>
#include <utility>

#include "presets/file_handles_windows.h"
#include "presets/file_ops.h"
#include "presets/file_time_windows.h"

namespace larkbox {

using namespace windows_files;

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
  // The bytes first: a power cut after the move then finds the whole file at the name.
  bool ok = ::FlushFileBuffers(native_->file.get()) != 0;
  ok = ::CloseHandle(native_->file.release()) != 0 && ok;
  const std::wstring target = childPath(native_->folder, *piece);
  const Replaceable replaceable = ok ? makeReplaceable(target) : Replaceable{};
  // MoveFileExW replaces a file or a symbolic link itself, never a link's target; with
  // MOVEFILE_WRITE_THROUGH it returns once the move is on the disk.
  ok = replaceable.ok && ::MoveFileExW(native_->temporary.c_str(), target.c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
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
