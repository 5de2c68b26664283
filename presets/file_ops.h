// The file and folder operations the preset installer and the extractor stand on.
//
// Paths are GBK texts in the program's own notation: "\" separates folders and ".." is
// kept as written (never normalised away here). Each platform file maps such a path to
// a native one; on POSIX every "\" becomes "/" and the text is converted to UTF-8, so
// "<folder>\..\Local" climbs through the real folder as the operating system resolves
// it; on Windows the text becomes UTF-16 through code page 936 (every "/" a "\"), and
// Windows itself resolves ".." in the text before the file system sees it. This header
// is the only thing the installer and the extractor know of the operating system; a
// Windows build replaces file_ops_posix.cpp and app_data_folder_posix.cpp only.
//
// Writing never goes through a link. A path the caller gives (the configuration folder,
// the archive's folder) is the user's own and is resolved as the system resolves it,
// links included; below such a folder, every folder is entered and every file replaced
// through calls that refuse to follow a link (FolderHandle, NewFile), and a file is
// only ever written under a fresh temporary name and then renamed over its place, which
// replaces a link itself rather than its target. On Windows "link" means any reparse
// point: symbolic links, junctions and mount points alike.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "presets/byte_source.h"
#include "text/text.h"

namespace larkbox {

// A point in time as a file system keeps it: seconds since 1970-01-01 UTC and the
// nanoseconds within that second. Windows keeps 100-nanosecond steps; the rest is 0.
struct FileTime final {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
  friend bool operator==(const FileTime&, const FileTime&) = default;
};

// What a file carries besides its bytes, as the backup keeps it.
// attributes: POSIX: the permission bits (st_mode & 07777). Windows: the FILE_ATTRIBUTE_*
// bits that can be set (read-only, hidden, system, archive, not-content-indexed).
// creation: Windows only; POSIX keeps no settable creation time and leaves it 0.
struct FileStamp final {
  std::uint32_t attributes = 0;
  FileTime access;
  FileTime modification;
  FileTime creation;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// What is at a name inside a folder, links not followed. `unknown` when the system
// cannot say (no permission to look, an I/O error).
enum class EntryKind { Missing, File, Folder, Link, Other, Unknown };

// The user's roaming application-data folder, ending in a backslash; the empty text
// when there is none. It is never created here. On Linux: the roaming folder of the
// game's Steam Play prefix, else that of the Wine prefix ($WINEPREFIX or ~/.wine).
// Windows: SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT), not created,
// converted to GBK (known_folder_windows.h).
Text appDataFolder();

// Puts the buffer into the file at path: the whole buffer is written to a new file
// beside it (NewFile) which then replaces the name, so the name ends up holding exactly
// the buffer, or, on failure, whatever it held before. A link at that name is replaced
// itself; its target is never written. False for an empty path, a path ending in a
// separator, a folder that does not exist (none is created), a name taken by a folder,
// or a write that fails. The folder part of the path is followed as given.
bool writeBytesToFile(const Text& path, const Bytes& bytes);

// Removes the name: a link is removed itself, never its target; a folder is not
// removed. False for an empty path or when nothing was removed.
// POSIX: unlink. Windows: DeleteFileW, which removes a symbolic link itself.
bool deleteFile(const Text& path);

// The native form of a program path (see above), as UTF-8 text for showing it: POSIX
// with "/" between folders, Windows with "\". Empty for an empty path.
std::string nativePath(const Text& path);

// Whether a file or folder is at the path, links followed. POSIX: stat. Windows:
// CreateFileW(FILE_FLAG_BACKUP_SEMANTICS) + GetFileInformationByHandle.
bool isFile(const Text& path);
bool isFolder(const Text& path);

// Creates one folder whose parent exists. True when it exists afterwards.
// POSIX: mkdir. Windows: CreateDirectoryW.
bool createFolder(const Text& path);

// Creates every missing folder along a path, outermost first; the path is the
// caller's and is resolved as the system resolves it, links included. A folder the
// path only enters to leave again with ".." is not created. True when a folder is at
// the path afterwards; false for an empty path or when one cannot be created. Built
// from isFolder and createFolder.
bool createFolderPath(const Text& path);

// What opening a child folder does when the name is not there.
enum class MissingFolder { Fail, Create };

// An open folder that later calls work in, so that the folder cannot be swapped for
// another behind the program's back while it is in use. Move-only; closed by its
// destructor. A default-constructed one is not open.
//
// POSIX: a directory file descriptor; children are reached with openat/mkdirat/
// renameat relative to it. Windows: a handle from CreateFileW with
// FILE_FLAG_BACKUP_SEMANTICS, shared for reading and writing but not for deletion (so
// the folder cannot be renamed or removed while the handle is open), and the folder's
// final path ("\\?\C:\..."), from which the children's full paths are built, so that
// Windows takes a child's name literally (no trailing dot or blank dropped, "CON" a
// file). A child also holds its parents' handles, down from the folder opened by path,
// for as long as it is open: their names are part of its path.
class FolderHandle final {
 public:
  FolderHandle();
  ~FolderHandle();
  FolderHandle(FolderHandle&&) noexcept;
  FolderHandle& operator=(FolderHandle&&) noexcept;

  // Opens the folder at a program path, resolved once as the system resolves it (a
  // link along the path, or the folder itself being a link, is followed: it is the
  // caller's path). Not open when the path is empty or no folder is there.
  // POSIX: open(O_DIRECTORY). Windows: CreateFileW as above, then
  // GetFinalPathNameByHandleW for the resolved path.
  static FolderHandle open(const Text& path);

  // Opens the folder `name` inside this one, never through a link: a link of that name
  // (to a folder or anything else) makes it fail, as does a file. `name` is one piece:
  // empty, ".", "..", or a name holding "\", "/" or (on Windows) ":" fails. A missing
  // folder is created first with MissingFolder::Create.
  // POSIX: mkdirat when missing, then openat(O_DIRECTORY | O_NOFOLLOW).
  // Windows: CreateDirectoryW when missing, then CreateFileW with
  // FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS and
  // GetFileInformationByHandle: not open when FILE_ATTRIBUTE_REPARSE_POINT is set or
  // FILE_ATTRIBUTE_DIRECTORY is not, by the handle or by GetFileAttributesW on the path
  // (Wine shows a folder link of its Unix side as a reparse point only there). The
  // parent's handle, held without delete sharing, keeps the full path meaning the same
  // folder.
  FolderHandle openChild(const Text& name, MissingFolder missing) const;

  // What is at `name` in this folder, a link itself rather than its target. `unknown`
  // when not open or `name` is not one piece.
  // POSIX: fstatat(AT_SYMLINK_NOFOLLOW). Windows: GetFileAttributesW on the full path
  // (FILE_ATTRIBUTE_REPARSE_POINT is a link, whatever it points at).
  EntryKind entryKind(const Text& name) const;

  // Removes the file or link `name` itself (never a link's target, never a folder).
  // True when nothing of that name is left: removed, or missing already. False when
  // not open, `name` is not one piece, or a folder or something that cannot be
  // removed is there.
  // POSIX: unlinkat(0). Windows: CreateFileW(DELETE, FILE_FLAG_OPEN_REPARSE_POINT) on
  // the name itself; a plain folder is refused; read-only, hidden and system cleared
  // through that handle (put back when the removal fails); then removed through it
  // (SetFileInformationByHandle(FileDispositionInfo)), which removes a link itself.
  bool removeFile(const Text& name) const;

  // Removes the empty folder `name`, never through a link. True when removed or
  // missing already; false when it holds anything, is not a folder, or cannot be
  // removed. POSIX: unlinkat(AT_REMOVEDIR). Windows: opened as itself as in openChild,
  // refused when a reparse point, then removed through the handle
  // (FileDispositionInfo), which fails for a folder that is not empty.
  bool removeFolder(const Text& name) const;

  // Puts the folder's own entries on the disk: the names created, renamed and removed
  // in it survive a power cut once this returns true. A file's bytes are not part of
  // it (NewFile::commit flushes those). True too when the file system has no such step.
  // False when not open or the disk reports an error.
  // POSIX: fsync on the folder's descriptor (EINVAL, a file system that cannot, counts
  // as done). Windows: FlushFileBuffers on a second handle of the folder opened for
  // writing (GENERIC_WRITE, FILE_FLAG_BACKUP_SEMANTICS); ERROR_INVALID_FUNCTION, a file
  // system that cannot, counts as done, and so does a folder that may not be opened for
  // writing (ERROR_ACCESS_DENIED): the renames into it were written through.
  bool flush() const;

  // The names in this folder, without "." and "..", in no particular order; nothing
  // when not open or the folder cannot be listed. A name GBK cannot hold comes back
  // with "?" in place of what it cannot (so it names no file): callers look for names
  // of their own, which GBK holds.
  // POSIX: fdopendir on a duplicate of the descriptor, readdir. Windows: FindFirstFileW
  // and FindNextFileW on the folder's final path.
  std::optional<std::vector<Text>> names() const;

  bool isOpen() const;

 private:
  friend class NewFile;
  friend class InputFile;
  friend class FileLock;
  struct Native;
  std::unique_ptr<Native> native_;
};

// A file being written under a fresh temporary name in a folder, which later takes the
// place of its final name there in one step (commit). Until then, and whenever a step
// fails, the file at the final name is left exactly as it was; a NewFile that is not
// committed removes its temporary file when it is destroyed, so nothing of it stays.
// The folder must outlive the NewFile.
//
// The temporary name is ".larkbox-<number>.tmp", created exclusively (never an existing
// name, never through a link) and retried with another number when taken.
// POSIX: openat(O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY), mode 0666 less the umask.
// Windows: CreateFileW(GENERIC_WRITE | DELETE, no sharing, CREATE_NEW,
// FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT); a file given up before its
// commit is removed through that handle.
class NewFile final {
 public:
  explicit NewFile(const FolderHandle& folder);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // False when the folder is not open or no temporary file could be created.
  bool isOpen() const;

  // Writes the whole buffer at the end; false when not open or a write fails.
  // POSIX: write. Windows: WriteFile.
  bool write(const char* data, std::size_t size);

  // Sets the creation (where the platform keeps one), last-access and last-write
  // times, given as seconds since 1970-01-01 UTC, on the open file.
  // POSIX: futimens (POSIX keeps no settable creation time). Windows: SetFileTime.
  bool setTimes(std::int64_t unixSeconds);

  // Sets the stamp's access and modification times (and, on Windows, its creation
  // time, unless the stamp's is all zero) on the open file, nanoseconds included as far
  // as the file system keeps them. POSIX: futimens. Windows: SetFileTime.
  bool setTimes(const FileStamp& stamp);

  // Makes commit give the file exactly these attributes (FileStamp::attributes)
  // instead of making it "normal", so that a saved file comes back as it was: a
  // read-only one stays read-only. POSIX: fchmod(attributes & 07777) before the rename.
  // Windows: set on the name after the rename (SetFileInformationByHandle).
  void keepAttributes(std::uint32_t attributes);

  // Puts the file's bytes on the disk, closes it and renames it over `name` in the
  // folder, replacing what is there:
  // a file, or a link itself (its target is never touched); a folder of that name is
  // not replaced and the commit fails (on Windows a link to a folder too: MoveFileExW
  // cannot replace it, and it is not removed to make room). The result is a "normal"
  // file: writable by its
  // owner and, where the platform has them, without the read-only, hidden and system
  // attributes. On POSIX it takes the permission bits of the regular file it replaces,
  // with owner-write added, or keeps 0666 less the umask when there was none; after
  // keepAttributes it takes those attributes instead, exactly. False,
  // with the temporary file removed and `name` untouched, when not open, when `name`
  // is not one piece (see FolderHandle::openChild), when flushing or closing reports
  // an error, or when the rename fails. A NewFile is committed at most once.
  // The bytes reach the disk before the name does, so that after a power cut the name
  // holds the old file or the whole new one, never an empty or partial one; the rename
  // itself is durable only once the folder is flushed (FolderHandle::flush), which the
  // caller does once after all its files.
  // POSIX: fstatat(AT_SYMLINK_NOFOLLOW) + fchmod, fsync, close, renameat.
  // Windows: FlushFileBuffers, CloseHandle; clear the read-only, hidden and system
  // attributes of the old name itself (CreateFileW(FILE_WRITE_ATTRIBUTES,
  // FILE_FLAG_OPEN_REPARSE_POINT) + SetFileInformationByHandle(FileBasicInfo), so a
  // link's target is never changed; put back when the rename fails), since a read-only
  // name cannot be replaced; MoveFileExW(MOVEFILE_REPLACE_EXISTING |
  // MOVEFILE_WRITE_THROUGH), which replaces a link itself and returns once the move is
  // on the disk; then FILE_ATTRIBUTE_NORMAL (or the kept attributes) on the name, now
  // the new file, the same way.
  bool commit(const Text& name);

 private:
  void discard();

  struct Native;
  std::unique_ptr<Native> native_;
};

// An exclusive lock on a file in a folder, held until the FileLock is destroyed or the
// process ends, however it ends (the system releases it then). Two FileLocks on the
// same file exclude each other, in two processes or in one. The file is never removed:
// a process waiting on a removed file would lock a file no longer at that name.
// Move-only; a default-constructed one holds nothing.
class FileLock final {
 public:
  enum class Status { Locked, Busy, Failed };

  FileLock();
  ~FileLock();
  FileLock(FileLock&&) noexcept;
  FileLock& operator=(FileLock&&) noexcept;

  // Opens the file `name` in the folder, creating it empty when missing, never through
  // a link, and tries once to lock it, without waiting. `busy` when another lock holds
  // it; `failed` when the folder is not open, `name` is not one piece, or a link,
  // a folder or anything but a regular file is there, or it cannot be opened.
  // POSIX: openat(O_RDWR | O_CREAT | O_NOFOLLOW), fstat, flock(LOCK_EX | LOCK_NB).
  // Windows: CreateFileW(OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, shared for
  // reading, writing and deletion), refused when a reparse point or a folder;
  // LockFileEx(LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY) on its first byte.
  static FileLock tryLock(const FolderHandle& folder, const Text& name);

  Status status() const { return status_; }

 private:
  struct Native;
  std::unique_ptr<Native> native_;
  Status status_ = Status::Failed;
};

// A file opened for reading at any offset. Closed by its destructor.
// POSIX: open(O_RDONLY), fstat, pread. Windows: CreateFileW(GENERIC_READ,
// FILE_SHARE_READ | FILE_SHARE_DELETE), GetFileSizeEx, ReadFile with an OVERLAPPED
// offset.
class InputFile final : public ByteSource {
 public:
  // Opens the file at a path, links on it followed (reading cannot write anywhere).
  // Not open when the path is empty or holds no regular file.
  explicit InputFile(const Text& path);
  // Opens the file `name` inside a folder, never through a link: not open when a link,
  // a folder or anything but a regular file is there, or `name` is not one piece.
  // Reading does not change the file's access time where the system allows that.
  // POSIX: openat(O_NOFOLLOW | O_NOATIME, retried without O_NOATIME when it is not
  // allowed). Windows: CreateFileW(GENERIC_READ | FILE_WRITE_ATTRIBUTES,
  // FILE_FLAG_OPEN_REPARSE_POINT) (FILE_WRITE_ATTRIBUTES dropped when not allowed),
  // refused when FILE_ATTRIBUTE_REPARSE_POINT is set, by the handle or the path;
  // SetFileTime(-1) on the handle keeps the access time, and it is set back to the
  // stamp's when the file is closed (Wine's reads move it, as Linux's relatime does).
  InputFile(const FolderHandle& folder, const Text& name);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool isOpen() const;
  // The size when the file was opened; 0 when not open.
  std::uint64_t size() const override;
  // Reads exactly `size` bytes at `offset`; false when not open, when the range goes
  // past the end or when a read fails.
  bool readAt(std::uint64_t offset, char* data, std::size_t size) const override;
  // The file's times and attributes when it was opened, before anything was read;
  // all zero when not open. POSIX: fstat. Windows: GetFileInformationByHandle.
  FileStamp stamp() const;

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace larkbox
