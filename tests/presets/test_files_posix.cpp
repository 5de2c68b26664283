// The POSIX side of the test files: permission bits, nanosecond times, symbolic links.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "test_files.h"

extern char** environ;

namespace larkbox::testing {

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "larkbox-presets-XXXXXX").string();
  // mkdtemp writes the chosen letters over the X's in place, hence the writable string. When it
  // fails, path_ stays empty.
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Read-only files and folders left by a test must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator enters a folder only at the next increment, so rights added here come in time
    // for a locked folder to be listed.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::int64_t modificationTime(const fs::path& path) {
  struct stat info {};
  // stat follows links: a link gives its target's time, and a dangling one gives -1.
  if (::stat(path.c_str(), &info) != 0) return -1;
  return info.st_mtim.tv_sec;
}

std::int64_t accessTime(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  return info.st_atim.tv_sec;
}

void setFileTimes(const fs::path& path, std::int64_t seconds) {
  // utimensat reads entry 0 as the access time and entry 1 as the modification time.
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void setExactTimes(const fs::path& path, const FileStamp& stamp) {
  // Unlike setFileTimes, this changes a link itself, matching the lstat in stampOf. The creation
  // time in the stamp is not used here.
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(stamp.access.seconds);
  times[0].tv_nsec = static_cast<long>(stamp.access.nanoseconds);
  times[1].tv_sec = static_cast<time_t>(stamp.modification.seconds);
  times[1].tv_nsec = static_cast<long>(stamp.modification.nanoseconds);
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

namespace {

FileTime fileTime(const struct timespec& time) {
  return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::uint32_t>(time.tv_nsec)};
}

}  // namespace

FileStamp stampOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  // The mask drops the file type bits: a regular file's 0100644 becomes 0644, which stampText
  // prints in decimal as 420.
  return {static_cast<std::uint32_t>(info.st_mode & 07777),
          fileTime(info.st_atim),
          fileTime(info.st_mtim),
          {}};
}

std::string readFileKeepingAccessTime(const fs::path& path) {
  // O_NOFOLLOW makes open fail on a link. A folder does open, but its first read fails, so both
  // give an empty string.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NOATIME | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  char block[4096];
  // read gives 0 at the end and -1 on an error. Either ends the loop, so an error part way returns
  // the bytes read so far.
  for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) bytes.append(block, got);
  ::close(fd);
  return bytes;
}

namespace {

// Every name below root, links not followed: what `file` makes of a regular file.
template <typename FileText>
std::map<std::string, std::string> listing(const fs::path& root, FileText file) {
  // The map sorts by path, so the order in which the file system lists names does not affect a
  // comparison.
  std::map<std::string, std::string> tree;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(root, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Works on the text of the paths alone. fs::relative would resolve a link and name its target
    // instead.
    const std::string relative = it->path().lexically_relative(root).string();
    // Zeroed so that an entry which vanishes before lstat has mode 0 and falls to the last branch.
    struct stat info {};
    ::lstat(it->path().c_str(), &info);
    if (S_ISLNK(info.st_mode)) {
      tree[relative] = "link:" + fs::read_symlink(it->path(), ignored).string();
    } else if (S_ISDIR(info.st_mode)) {
      tree[relative] = "dir";
    } else {
      tree[relative] = "file:" + file(it->path(), info);
    }
  }
  return tree;
}

}  // namespace

std::map<std::string, std::string> detailedSnapshot(const fs::path& root) {
  return listing(root, [](const fs::path& path, const struct stat& info) {
    // Whole seconds only: a rewrite with the same bytes and mode within one second does not show.
    // readFile may move the access time, which this text leaves out.
    return std::to_string(info.st_mode & 07777) + "@" + std::to_string(info.st_mtim.tv_sec) + ":" +
           readFile(path);
  });
}

std::map<std::string, std::string> exactSnapshot(const fs::path& root) {
  return listing(root, [](const fs::path& path, const struct stat&) {
    const std::string stamp = stampText(stampOf(path));
    return stamp + ":" + readFileKeepingAccessTime(path);
  });
}

bool plantLink(const fs::path& link, const fs::path& target, LinkKind kind) {
  std::error_code error;
  // POSIX makes the same kind of link either way. An existing name at `link` is an error and gives
  // false.
  if (kind == LinkKind::Folder) {
    fs::create_directory_symlink(target, link, error);
  } else {
    fs::create_symlink(target, link, error);
  }
  return !error;
}

// symlink_status looks at the link itself; fs::status would describe the target. A missing path
// gives false.
bool isLink(const fs::path& path) { return fs::is_symlink(fs::symlink_status(path)); }

void makeReadOnly(const fs::path& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

bool isReadOnly(const fs::path& path) {
  // Only the owner's bit counts, so mode 0460 is read-only here. A missing file reports
  // perms::unknown, which has every permission bit set, and so gives false.
  return (fs::status(path).permissions() & fs::perms::owner_write) == fs::perms::none;
}

void setAttributes(const fs::path& path, std::uint32_t attributes) {
  fs::permissions(path, fs::perms(attributes & 07777));
}

void removeAll(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

RunningProgram::RunningProgram(const fs::path& folder, const std::string& name) {
  const fs::path executable = folder / name;
  std::error_code error;
  fs::copy_file("/bin/sleep", executable, fs::copy_options::overwrite_existing, error);
  if (error) return;
  std::string path = executable.string();
  // Should the destructor never run, the program still ends by itself after 300 seconds.
  std::string seconds = "300";
  char* argv[] = {path.data(), seconds.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return;
  started_ = true;
  process_ = pid;
  // posix_spawn returns a moment before the kernel renames the process.
  const std::string comm = "/proc/" + std::to_string(pid) + "/comm";
  // Waits at most about 5 seconds (500 times 10 ms), then returns with started_ true even if the
  // name never showed.
  for (int attempt = 0; attempt < 500; ++attempt) {
    std::string shown;
    std::getline(std::ifstream(comm), shown);
    // Linux keeps only 15 characters of the name: "larkbox-presets-2" shows as "larkbox-presets".
    if (shown == name.substr(0, 15)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

RunningProgram::~RunningProgram() {
  // Without a started program process_ is 0, and kill with pid 0 would signal the test's own
  // process group.
  if (!started_) return;
  ::kill(static_cast<pid_t>(process_), SIGKILL);
  ::waitpid(static_cast<pid_t>(process_), nullptr, 0);
}

}  // namespace larkbox::testing
