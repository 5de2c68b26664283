#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "settings/settings_leftovers.h"

namespace larkbox {
namespace {

// One open descriptor, closed on every path.
class Descriptor final {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and tells whether the close worked (a write can fail only there).
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The configuration folder itself may be a link (dotfile managers do that); only our
// own folder and file inside it are refused when they are links.
Descriptor openConfigFolder(const std::string& configFolder, bool create) {
  Descriptor folder(::open(configFolder.c_str(), kFolderFlags));
  if (!folder.valid() && errno == ENOENT && create) {
    if (::mkdir(configFolder.c_str(), 0700) != 0 && errno != EEXIST) return Descriptor();
    folder = Descriptor(::open(configFolder.c_str(), kFolderFlags));
  }
  return folder;
}

Descriptor openOwnFolder(const Descriptor& config, bool create) {
  Descriptor folder(::openat(config.get(), kSettingsSubfolder, kFolderFlags | O_NOFOLLOW));
  if (!folder.valid() && errno == ENOENT && create) {
    if (::mkdirat(config.get(), kSettingsSubfolder, 0700) != 0 && errno != EEXIST)
      return Descriptor();
    folder = Descriptor(::openat(config.get(), kSettingsSubfolder, kFolderFlags | O_NOFOLLOW));
  }
  return folder;
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A name no other writer uses at the same time: the process id and a counter.
std::string temporaryName() {
  static std::atomic<unsigned> counter{0};
  return settingsTemporaryName(static_cast<std::uint64_t>(::getpid()), counter.fetch_add(1));
}

bool processIsGone(std::uint64_t processId) {
  const auto pid = static_cast<pid_t>(processId);
  if (pid <= 0 || static_cast<std::uint64_t>(pid) != processId) return false;
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the temporary files that writers killed before their rename left behind
// (settings_leftovers.h). Only names of that form whose writer is gone are touched;
// unlinkat removes a link itself, never what it points to.
void removeLeftovers(const Descriptor& folder) {
  const int listing = ::dup(folder.get());
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(entries)) {
    const std::optional<std::uint64_t> writer = settingsTemporaryWriter(entry->d_name);
    if (writer && processIsGone(*writer)) stale.emplace_back(entry->d_name);
  }
  ::closedir(entries);
  for (const std::string& name : stale) ::unlinkat(folder.get(), name.c_str(), 0);
}

// The folder that holds the key is the user's alone, whatever mode it was made with.
void tightenToOwnerOnly(const Descriptor& folder) {
  struct stat info {};
  if (::fstat(folder.get(), &info) == 0 && (info.st_mode & 077) != 0) {
    ::fchmod(folder.get(), 0700);
  }
}

}  // namespace

SettingsFileText readSettingsFile(const std::string& configFolder) {
  SettingsFileText result;
  if (configFolder.empty()) return result;
  const Descriptor config = openConfigFolder(configFolder, false);
  if (!config.valid()) {
    if (errno != ENOENT) result.state = SettingsFileState::Unusable;
    return result;
  }
  const Descriptor folder = openOwnFolder(config, false);
  if (!folder.valid()) {
    if (errno != ENOENT) result.state = SettingsFileState::Unusable;
    return result;
  }
  // O_NONBLOCK: a FIFO planted in the file's place must not hold the window.
  const Descriptor file(
      ::openat(folder.get(), kSettingsFileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) {
    if (errno != ENOENT) result.state = SettingsFileState::Unusable;
    return result;
  }
  result.state = SettingsFileState::Unusable;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return result;
  std::string text;
  char buffer[4096];
  while (true) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return result;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > kMaxSettingsFileBytes) return result;
  }
  result.state = SettingsFileState::Read;
  result.text = std::move(text);
  return result;
}

bool writeSettingsFile(const std::string& configFolder, std::string_view text) {
  if (configFolder.empty()) return false;
  const Descriptor config = openConfigFolder(configFolder, true);
  if (!config.valid()) return false;
  const Descriptor folder = openOwnFolder(config, true);
  if (!folder.valid()) return false;
  tightenToOwnerOnly(folder);
  removeLeftovers(folder);

  const std::string temporary = temporaryName();
  Descriptor file(::openat(folder.get(), temporary.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.valid()) return false;
  // The umask can only take bits away from 0600; fchmod makes it exactly 0600.
  const bool written = ::fchmod(file.get(), 0600) == 0 && writeAll(file.get(), text) &&
                       ::fsync(file.get()) == 0 && file.close();
  if (!written ||
      ::renameat(folder.get(), temporary.c_str(), folder.get(), kSettingsFileName) != 0) {
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    return false;
  }
  // The rename itself reaches the disk with the folder's own sync.
  ::fsync(folder.get());
  return true;
}

}  // namespace larkbox
