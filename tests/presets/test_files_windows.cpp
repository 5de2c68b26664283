// The Windows side of the test files: attribute bits, FILETIME times (100-nanosecond
// steps since 1601), reparse points.
#include <windows.h>

#include <winioctl.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "presets/file_time_windows.h"
#include "test_files.h"

namespace larkbox::testing {
namespace {

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
constexpr DWORD SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE = 0x2;
#endif

// The attributes a FileStamp keeps (as the file layer does).
constexpr DWORD kStampedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// Sharing everything lets other handles read, write, rename or delete the file while a helper has
// it open.
constexpr DWORD kAnySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The first flag opens a link instead of its target; the second is what CreateFileW requires to
// open a folder at all.
constexpr DWORD kAsItself = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

UniqueHandle openHandle(const fs::path& path, DWORD access, DWORD flags) {
  const HANDLE handle =
      ::CreateFileW(path.c_str(), access, kAnySharing, nullptr, OPEN_EXISTING, flags, nullptr);
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, which is not null. Mapped to null, a
  // failed open can be tested like an empty pointer and is never passed to CloseHandle.
  return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// Describes a link itself, not its target; INVALID_FILE_ATTRIBUTES when the path cannot be read.
DWORD attributesOf(const fs::path& path) { return ::GetFileAttributesW(path.c_str()); }

bool isReparsePoint(DWORD attributes) {
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
  // count as a link.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Calls `visit` for every name in a folder (not "." and ".."), with what the folder
// listing says of it; links are neither followed nor entered.
void forEachName(const fs::path& folder,
                 const std::function<void(const fs::path&, DWORD attributes)>& visit) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((folder / L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  // FindFirstFileW has already filled in the first name, so the visit comes before the call for
  // the next one.
  do {
    const std::wstring name = found.cFileName;
    // Passing on "." would send removeTree and list into the same folder without end.
    if (name != L"." && name != L"..") visit(folder / name, found.dwFileAttributes);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// Works from the inside out, because RemoveDirectoryW removes only empty folders.
void removeTree(const fs::path& folder) {
  forEachName(folder, [](const fs::path& path, DWORD attributes) {
    const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Must come before the folder test: a junction carries both the reparse point and the
    // directory bit, and entering it would delete the files of its target.
    if (isReparsePoint(attributes)) {
      // The link itself.
      if (isFolder) {
        ::RemoveDirectoryW(path.c_str());
      } else {
        ::DeleteFileW(path.c_str());
      }
    } else if (isFolder) {
      removeTree(path);
    } else {
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileW(path.c_str());
    }
  });
  ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::RemoveDirectoryW(folder.c_str());
}

}  // namespace

TempFolder::TempFolder() {
  // The process id keeps test programs running side by side apart, and the counter keeps folders
  // within one program apart. If a name is already taken, CreateDirectoryW fails and the next
  // number is tried; after 100 failures path_ stays empty.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const fs::path candidate = fs::temp_directory_path() /
                               (L"larkbox-presets-" + std::to_wstring(::GetCurrentProcessId()) +
                                L"-" + std::to_wstring(counter++));
    if (::CreateDirectoryW(candidate.c_str(), nullptr)) path_ = candidate;
  }
}

TempFolder::~TempFolder() {
  // With an empty path_, removeTree would search for "*", which is the current folder, and delete
  // what is there.
  if (!path_.empty()) removeTree(path_);
}

std::int64_t modificationTime(const fs::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // A link gives its own time here, whereas the POSIX side gives its target's.
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return fromFileTime(data.ftLastWriteTime).seconds;
}

std::int64_t accessTime(const fs::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return fromFileTime(data.ftLastAccessTime).seconds;
}

void setFileTimes(const fs::path& path, std::int64_t seconds) {
  // Without FILE_FLAG_OPEN_REPARSE_POINT the open follows a link. FILE_WRITE_ATTRIBUTES is enough
  // to set times and is granted on read-only files too.
  const UniqueHandle file = openHandle(path, FILE_WRITE_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
  const FILETIME time = toFileTime({seconds, 0});
  ::SetFileTime(file.get(), nullptr, &time, &time);
}

void setExactTimes(const fs::path& path, const FileStamp& stamp) {
  const UniqueHandle file = openHandle(path, FILE_WRITE_ATTRIBUTES, kAsItself);
  const FILETIME access = toFileTime(stamp.access);
  const FILETIME modification = toFileTime(stamp.modification);
  // A creation time equal to FileTime{} counts as not given: SetFileTime then gets null and leaves
  // the file's own.
  const FILETIME creation = toFileTime(stamp.creation);
  ::SetFileTime(file.get(), stamp.creation == FileTime{} ? nullptr : &creation, &access,
                &modification);
}

FileStamp stampOf(const fs::path& path) {
  // GetFileAttributesExW reports a link itself.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return {};
  // The mask drops bits such as FILE_ATTRIBUTE_DIRECTORY and FILE_ATTRIBUTE_NORMAL, so a plain
  // file has attributes 0. A hidden file with the archive bit has 0x2 + 0x20 = 34.
  return {data.dwFileAttributes & kStampedAttributes, fromFileTime(data.ftLastAccessTime),
          fromFileTime(data.ftLastWriteTime), fromFileTime(data.ftCreationTime)};
}

std::string readFileKeepingAccessTime(const fs::path& path) {
  // FILE_WRITE_ATTRIBUTES is there for setting the access time back through the same handle.
  const UniqueHandle file =
      openHandle(path, GENERIC_READ | FILE_WRITE_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT);
  BY_HANDLE_FILE_INFORMATION info{};
  // Fetched before the first read, since it holds the access time to restore. A link opens as
  // itself and is turned away here by its reparse point bit.
  if (!file || !::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    return {};
  std::string bytes;
  char block[4096];
  DWORD got = 0;
  // At the end of a file ReadFile succeeds with 0 bytes, so both the result and the count are
  // tested.
  while (::ReadFile(file.get(), block, sizeof block, &got, nullptr) && got > 0)
    bytes.append(block, got);
  // Reading under Wine moves the access time as Linux's relatime does; set it back.
  ::SetFileTime(file.get(), nullptr, &info.ftLastAccessTime, nullptr);
  return bytes;
}

namespace {

void list(const fs::path& root, const fs::path& folder,
          const std::function<std::string(const fs::path&)>& fileText,
          std::map<std::string, std::string>& tree) {
  // root stays the same through the recursion while folder goes deeper, so b.txt in folder a is
  // listed as "a\b.txt". All levels fill the one tree.
  forEachName(folder, [&](const fs::path& path, DWORD attributes) {
    const std::string relative = path.lexically_relative(root).string();
    // Tested before the directory bit, so that a link to a folder is listed but not entered.
    if (isReparsePoint(attributes)) {
      tree[relative] = "link";
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      tree[relative] = "dir";
      list(root, path, fileText, tree);
    } else {
      tree[relative] = "file:" + fileText(path);
    }
  });
}

}  // namespace

std::map<std::string, std::string> detailedSnapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  list(
      root, root,
      [](const fs::path& path) {
        return std::to_string(stampOf(path).attributes) + "@" +
               std::to_string(modificationTime(path)) + ":" + readFileKeepingAccessTime(path);
      },
      tree);
  return tree;
}

std::map<std::string, std::string> exactSnapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  list(
      root, root,
      [](const fs::path& path) {
        // A statement of its own, so that the stamp is taken before the file is read; the operands
        // of + have no fixed order.
        const std::string stamp = stampText(stampOf(path));
        return stamp + ":" + readFileKeepingAccessTime(path);
      },
      tree);
  return tree;
}

namespace {

// The mount-point form of REPARSE_DATA_BUFFER, which mingw's headers leave out.
struct MountPointReparseBuffer {
  DWORD ReparseTag;
  // Counts the bytes after the first three fields, which take 8 bytes.
  WORD ReparseDataLength;
  WORD Reserved;
  // The offsets and lengths are in bytes, not characters. Offsets start at PathBuffer, and lengths
  // leave out the closing zero.
  WORD SubstituteNameOffset;
  WORD SubstituteNameLength;
  WORD PrintNameOffset;
  WORD PrintNameLength;
  WCHAR PathBuffer[1024];
};

bool makeJunction(const fs::path& link, const fs::path& target) {
  const std::wstring substitute = L"\\??\\" + fs::absolute(target).wstring();
  // The 2 leaves room for both closing zeros in PathBuffer. The size is tested first, so a path
  // that is too long leaves no folder behind. The new empty folder is what the reparse point is
  // then set on.
  if (substitute.size() + 2 > 1024 || !::CreateDirectoryW(link.c_str(), nullptr)) return false;
  const UniqueHandle folder = openHandle(link, GENERIC_WRITE, kAsItself);
  // Zeroing supplies both closing zeros, the substitute name's offset of 0 and the print name's
  // length of 0.
  MountPointReparseBuffer buffer{};
  const auto bytes = static_cast<WORD>(substitute.size() * sizeof(WCHAR));
  buffer.ReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
  buffer.SubstituteNameLength = bytes;
  buffer.PrintNameOffset = static_cast<WORD>(bytes + sizeof(WCHAR));
  std::memcpy(buffer.PathBuffer, substitute.c_str(), bytes);
  // Two names, each ending in a zero: the substitute name and an empty print name.
  buffer.ReparseDataLength = static_cast<WORD>(4 * sizeof(WORD) + bytes + 2 * sizeof(WCHAR));
  DWORD returned = 0;
  const bool made =
      folder && ::DeviceIoControl(folder.get(), FSCTL_SET_REPARSE_POINT, &buffer,
                                  buffer.ReparseDataLength + 8, nullptr, 0, &returned, nullptr);
  // Otherwise a failed attempt would leave a plain folder where the link should be.
  if (!made) ::RemoveDirectoryW(link.c_str());
  return made;
}

}  // namespace

bool plantLink(const fs::path& link, const fs::path& target, LinkKind kind) {
  // Windows records in the link whether it stands for a folder, so the kind must be given here and
  // match the target.
  const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE |
                      (kind == LinkKind::Folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
  // Checked afterwards: Wine 8 reports success and makes nothing.
  if (::CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) && isLink(link)) return true;
  // Only a folder has this second way, as a junction cannot point to a file.
  return kind == LinkKind::Folder && makeJunction(link, target) && isLink(link);
}

bool isLink(const fs::path& path) { return isReparsePoint(attributesOf(path)); }

void makeReadOnly(const fs::path& path) {
  const DWORD attributes = attributesOf(path);
  // SetFileAttributesW replaces the whole set, so the present bits are read first and kept.
  if (attributes != INVALID_FILE_ATTRIBUTES)
    ::SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY);
}

bool isReadOnly(const fs::path& path) {
  const DWORD attributes = attributesOf(path);
  // A missing path has to be ruled out first, as its all-ones value includes the read-only bit.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void setAttributes(const fs::path& path, std::uint32_t attributes) {
  ::SetFileAttributesW(path.c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes);
}

void removeAll(const fs::path& path) {
  const DWORD attributes = attributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // A link to a folder is taken away with RemoveDirectoryW; removeTree would list and empty its
  // target.
  if (isReparsePoint(attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::RemoveDirectoryW(path.c_str());
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    removeTree(path);
  } else {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
  }
}

RunningProgram::RunningProgram(const fs::path& folder, const std::string& name) {
  const fs::path executable = folder / name;
  std::error_code error;
  // An existing copy is used as it is, because Windows does not let the file of a running program
  // be overwritten.
  if (!fs::exists(executable)) fs::copy_file(LARKBOX_TEST_SLEEPER, executable, error);
  if (error) return;
  // CreateProcessW may write to the command line, so it needs a buffer of its own. The quotes keep
  // a path with spaces as one argument.
  std::wstring commandLine = L"\"" + executable.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
    return;
  }
  ::CloseHandle(process.hThread);
  started_ = true;
  // The open handle stays tied to this process even after it ends; the destructor closes it.
  process_ = reinterpret_cast<std::intptr_t>(process.hProcess);
}

RunningProgram::~RunningProgram() {
  if (!started_) return;
  // TerminateProcess returns before the process is gone, and until then its file cannot be
  // deleted. The wait lets the folder be removed afterwards, so this object must go before its
  // TempFolder.
  const HANDLE process = reinterpret_cast<HANDLE>(process_);
  ::TerminateProcess(process, 0);
  ::WaitForSingleObject(process, INFINITE);
  ::CloseHandle(process);
}

}  // namespace larkbox::testing
