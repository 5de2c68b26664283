// POSIX side of the file layer: "\" becomes "/", GBK becomes UTF-8, Windows' "normal"
// attributes become "writable by the owner", and everything below a folder the caller
// named is reached relative to an open descriptor without following links.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <optional>

#include "presets/file_ops.h"
#include "text/gbk.h"

namespace larkbox {

std::string nativePath(const Text& path) {
  std::string native = gbkToUtf8(path);
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

namespace {

// The native form of one piece of a path; nothing when it is not a single name that
// stays in its folder.
std::optional<std::string> nativePiece(const Text& name) {
  std::string native = gbkToUtf8(name);
  if (native.empty() || native == "." || native == "..") return std::nullopt;
  if (native.find_first_of("/\\") != std::string::npos) return std::nullopt;
  return native;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool statPath(const Text& path, struct stat& info) {
  return !path.empty() && ::stat(nativePath(path).c_str(), &info) == 0;
}

void closeDescriptor(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// fsync, retried when a signal cuts it short.
bool flushDescriptor(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// A name no one else is likely to use; taken names are skipped by the caller.
std::string temporaryName() {
  static std::atomic<unsigned> counter{0};
  return ".larkbox-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

}  // namespace

bool deleteFile(const Text& path) {
  // unlink removes a link itself and refuses a folder.
  return !path.empty() && ::unlink(nativePath(path).c_str()) == 0;
}

bool isFile(const Text& path) {
  struct stat info {};
  return statPath(path, info) && S_ISREG(info.st_mode);
}

bool isFolder(const Text& path) {
  struct stat info {};
  return statPath(path, info) && S_ISDIR(info.st_mode);
}

bool createFolder(const Text& path) {
  if (path.empty()) return false;
  if (::mkdir(nativePath(path).c_str(), 0777) == 0) return true;
  return errno == EEXIST && isFolder(path);
}

// --- FolderHandle ---

struct FolderHandle::Native {
  explicit Native(int descriptor) : fd(descriptor) {}
  ~Native() { closeDescriptor(fd); }
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;
  int fd = -1;
};

FolderHandle::FolderHandle() = default;
FolderHandle::~FolderHandle() = default;
FolderHandle::FolderHandle(FolderHandle&&) noexcept = default;
FolderHandle& FolderHandle::operator=(FolderHandle&&) noexcept = default;

bool FolderHandle::isOpen() const { return native_ != nullptr && native_->fd >= 0; }

FolderHandle FolderHandle::open(const Text& path) {
  FolderHandle folder;
  if (path.empty()) return folder;
  const int fd = ::open(nativePath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) folder.native_ = std::make_unique<Native>(fd);
  return folder;
}

FolderHandle FolderHandle::openChild(const Text& name, MissingFolder missing) const {
  FolderHandle child;
  const std::optional<std::string> piece = nativePiece(name);
  if (!isOpen() || !piece) return child;
  // mkdirat never follows a link of that name: it fails with EEXIST, and the open
  // below then refuses the link.
  if (missing == MissingFolder::Create && ::mkdirat(native_->fd, piece->c_str(), 0777) != 0 &&
      errno != EEXIST)
    return child;
  const int fd =
      ::openat(native_->fd, piece->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) child.native_ = std::make_unique<Native>(fd);
  return child;
}

EntryKind FolderHandle::entryKind(const Text& name) const {
  const std::optional<std::string> piece = nativePiece(name);
  if (!isOpen() || !piece) return EntryKind::Unknown;
  struct stat info {};
  if (::fstatat(native_->fd, piece->c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? EntryKind::Missing : EntryKind::Unknown;
  if (S_ISREG(info.st_mode)) return EntryKind::File;
  if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
  if (S_ISLNK(info.st_mode)) return EntryKind::Link;
  return EntryKind::Other;
}

bool FolderHandle::removeFile(const Text& name) const {
  const std::optional<std::string> piece = nativePiece(name);
  if (!isOpen() || !piece) return false;
  // Without AT_REMOVEDIR unlinkat refuses a folder, and it removes a link itself.
  return ::unlinkat(native_->fd, piece->c_str(), 0) == 0 || errno == ENOENT;
}

bool FolderHandle::removeFolder(const Text& name) const {
  const std::optional<std::string> piece = nativePiece(name);
  if (!isOpen() || !piece) return false;
  // AT_REMOVEDIR refuses a link (ENOTDIR) rather than following it.
  return ::unlinkat(native_->fd, piece->c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

bool FolderHandle::flush() const {
  // EINVAL: the file system keeps no such thing to flush.
  return isOpen() && (flushDescriptor(native_->fd) || errno == EINVAL);
}

std::optional<std::vector<Text>> FolderHandle::names() const {
  if (!isOpen()) return std::nullopt;
  // fdopendir takes the descriptor over; a duplicate leaves this one open. It reads
  // from the descriptor's offset, so the listing starts from the top.
  const int fd = ::fcntl(native_->fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  DIR* folder = ::fdopendir(fd);
  if (folder == nullptr) {
    ::close(fd);
    return std::nullopt;
  }
  ::rewinddir(folder);
  std::vector<Text> names;
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(utf8ToGbk(name));
  }
  const bool complete = errno == 0;
  ::closedir(folder);
  if (!complete) return std::nullopt;
  return names;
}

// --- NewFile ---

struct NewFile::Native {
  int folder = -1;  // borrowed from the FolderHandle
  int fd = -1;
  std::string temporary;
  bool committed = false;
  std::optional<mode_t> exactMode;  // from keepAttributes
};

NewFile::NewFile(const FolderHandle& folder) {
  if (!folder.isOpen()) return;
  auto native = std::make_unique<Native>();
  native->folder = folder.native_->fd;
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts && native->fd < 0; ++attempt) {
    native->temporary = temporaryName();
    do {
      native->fd = ::openat(native->folder, native->temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (native->fd < 0 && errno == EINTR);
    if (native->fd < 0 && errno != EEXIST) return;
  }
  if (native->fd >= 0) native_ = std::move(native);
}

// Removes the temporary name unless it became the final one.
void NewFile::discard() {
  if (native_ == nullptr) return;
  closeDescriptor(native_->fd);
  if (!native_->committed && !native_->temporary.empty())
    ::unlinkat(native_->folder, native_->temporary.c_str(), 0);
  native_->temporary.clear();
}

NewFile::~NewFile() { discard(); }

bool NewFile::isOpen() const { return native_ != nullptr && native_->fd >= 0; }

bool NewFile::write(const char* data, std::size_t size) {
  return isOpen() && writeAll(native_->fd, data, size);
}

bool NewFile::setTimes(std::int64_t unixSeconds) {
  if (!isOpen()) return false;
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(unixSeconds);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return ::futimens(native_->fd, times) == 0;
}

bool NewFile::setTimes(const FileStamp& stamp) {
  if (!isOpen()) return false;
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(stamp.access.seconds);
  times[0].tv_nsec = static_cast<long>(stamp.access.nanoseconds);
  times[1].tv_sec = static_cast<time_t>(stamp.modification.seconds);
  times[1].tv_nsec = static_cast<long>(stamp.modification.nanoseconds);
  return ::futimens(native_->fd, times) == 0;
}

void NewFile::keepAttributes(std::uint32_t attributes) {
  if (isOpen()) native_->exactMode = static_cast<mode_t>(attributes & 07777);
}

bool NewFile::commit(const Text& name) {
  if (!isOpen()) return false;
  const std::optional<std::string> piece = nativePiece(name);
  bool ok = piece.has_value();
  if (ok && native_->exactMode) {
    ok = ::fchmod(native_->fd, *native_->exactMode) == 0;
  } else if (ok) {
    // A "normal" file keeps the permission bits of the file it replaces, with
    // owner-write added; a link's bits are not copied, nor its target's.
    struct stat old {};
    if (::fstatat(native_->folder, piece->c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(old.st_mode))
      ok = ::fchmod(native_->fd, (old.st_mode & 0777) | S_IWUSR) == 0;
  }
  // The bytes first: a power cut after the rename then finds the whole file at the
  // name, never an empty one whose blocks were still to be written.
  ok = ok && flushDescriptor(native_->fd);
  const int fd = native_->fd;
  native_->fd = -1;
  // Linux closes the descriptor even when close reports EINTR.
  ok = (::close(fd) == 0 || errno == EINTR) && ok;
  // renameat replaces a link of that name itself and refuses to replace a folder.
  ok = ok && ::renameat(native_->folder, native_->temporary.c_str(), native_->folder,
                        piece->c_str()) == 0;
  native_->committed = ok;
  if (!ok) discard();
  return ok;
}

// --- FileLock ---

struct FileLock::Native {
  explicit Native(int descriptor) : fd(descriptor) {}
  // Closing the descriptor releases the lock.
  ~Native() { closeDescriptor(fd); }
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;
  int fd = -1;
};

FileLock::FileLock() = default;
FileLock::~FileLock() = default;
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;

FileLock FileLock::tryLock(const FolderHandle& folder, const Text& name) {
  FileLock lock;
  const std::optional<std::string> piece = nativePiece(name);
  if (!folder.isOpen() || !piece) return lock;
  // O_NONBLOCK: a FIFO of that name must not stall the open.
  auto native = std::make_unique<Native>(
      ::openat(folder.native_->fd, piece->c_str(),
               O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  struct stat info {};
  if (native->fd < 0 || ::fstat(native->fd, &info) != 0 || !S_ISREG(info.st_mode)) return lock;
  // flock belongs to the open file, so a second open in this process is shut out too,
  // and the system releases it however the process ends.
  int locked = 0;
  while ((locked = ::flock(native->fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    lock.status_ = errno == EWOULDBLOCK ? Status::Busy : Status::Failed;
    return lock;
  }
  lock.native_ = std::move(native);
  lock.status_ = Status::Locked;
  return lock;
}

// --- InputFile ---

namespace {

FileTime fileTime(const struct timespec& time) {
  return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::uint32_t>(time.tv_nsec)};
}

// An open descriptor of a regular file with what fstat said of it when it was opened.
struct OpenedFile {
  int fd = -1;
  std::uint64_t size = 0;
  FileStamp stamp;
};

// Nothing, with the descriptor closed, unless it is open on a regular file.
std::optional<OpenedFile> regularFile(int fd) {
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    closeDescriptor(fd);
    return std::nullopt;
  }
  OpenedFile file;
  file.fd = fd;
  file.size = static_cast<std::uint64_t>(info.st_size);
  file.stamp.attributes = static_cast<std::uint32_t>(info.st_mode & 07777);
  file.stamp.access = fileTime(info.st_atim);
  file.stamp.modification = fileTime(info.st_mtim);
  return file;
}

}  // namespace

struct InputFile::Native {
  explicit Native(const OpenedFile& opened) : file(opened) {}
  ~Native() { closeDescriptor(file.fd); }
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;
  OpenedFile file;
};

InputFile::InputFile(const Text& path) {
  if (path.empty()) return;
  if (const std::optional<OpenedFile> opened =
          regularFile(::open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC)))
    native_ = std::make_unique<Native>(*opened);
}

InputFile::InputFile(const FolderHandle& folder, const Text& name) {
  const std::optional<std::string> piece = nativePiece(name);
  if (!folder.isOpen() || !piece) return;
  // O_NONBLOCK: a FIFO of that name must not stall the open; a regular file ignores it.
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  // O_NOATIME is only allowed on one's own files (or with CAP_FOWNER).
  int fd = ::openat(folder.native_->fd, piece->c_str(), kFlags | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = ::openat(folder.native_->fd, piece->c_str(), kFlags);
  if (const std::optional<OpenedFile> opened = regularFile(fd))
    native_ = std::make_unique<Native>(*opened);
}

FileStamp InputFile::stamp() const { return isOpen() ? native_->file.stamp : FileStamp{}; }

InputFile::~InputFile() = default;

bool InputFile::isOpen() const { return native_ != nullptr; }

std::uint64_t InputFile::size() const { return isOpen() ? native_->file.size : 0; }

bool InputFile::readAt(std::uint64_t offset, char* data, std::size_t size) const {
  if (!isOpen() || offset > native_->file.size || size > native_->file.size - offset) return false;
  while (size > 0) {
    const ssize_t read = ::pread(native_->file.fd, data, size, static_cast<off_t>(offset));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return false;
    data += read;
    offset += static_cast<std::uint64_t>(read);
    size -= static_cast<std::size_t>(read);
  }
  return true;
}

}  // namespace larkbox
