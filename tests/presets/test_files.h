// Real files in a throw-away folder for the preset tests.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace larkbox::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder final {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "larkbox-presets-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    // Read-only files and folders left by a test must not stop the clean-up.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The bytes of a regular file (links followed); empty for anything else.
inline std::string readFile(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error || !fs::is_regular_file(path, error)) return {};
  std::string bytes(size, '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::int64_t modificationTime(const fs::path& path) {
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) return -1;
  return info.st_mtim.tv_sec;
}

inline std::int64_t accessTime(const fs::path& path) {
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) return -1;
  return info.st_atim.tv_sec;
}

// Sets the access and modification times of a file (not of a link).
inline void setFileTimes(const fs::path& path, std::int64_t seconds) {
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Seconds since 1970 of a date and time read as UTC.
inline std::int64_t utcSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm utc{};
  utc.tm_year = year - 1900;
  utc.tm_mon = month - 1;
  utc.tm_mday = day;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = second;
  return timegm(&utc);
}

// Every file and folder below root (relative path -> contents, "<dir>" for folders).
inline std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(root, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    const std::string relative = fs::relative(it->path(), root).string();
    tree[relative] = it->is_directory() ? "<dir>" : readFile(it->path());
  }
  return tree;
}

// Every file, folder and link below root, links not followed: "dir", "link:<target>",
// or "file:<mode>@<modification time>:<bytes>". Shows a write through a link, a
// changed time or mode, and a stray temporary file.
inline std::map<std::string, std::string> detailedSnapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(root, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    const std::string relative = it->path().lexically_relative(root).string();
    struct stat info{};
    ::lstat(it->path().c_str(), &info);
    if (S_ISLNK(info.st_mode)) {
      tree[relative] = "link:" + fs::read_symlink(it->path(), ignored).string();
    } else if (S_ISDIR(info.st_mode)) {
      tree[relative] = "dir";
    } else {
      tree[relative] = "file:" + std::to_string(info.st_mode & 07777) + "@" +
                       std::to_string(info.st_mtim.tv_sec) + ":" + readFile(it->path());
    }
  }
  return tree;
}

// Sets the access and modification times of a file to the nanosecond.
inline void setExactTimes(const fs::path& path, std::int64_t accessSeconds, long accessNanoseconds,
                          std::int64_t modificationSeconds, long modificationNanoseconds) {
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(accessSeconds);
  times[0].tv_nsec = accessNanoseconds;
  times[1].tv_sec = static_cast<time_t>(modificationSeconds);
  times[1].tv_nsec = modificationNanoseconds;
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// The bytes of a file read without changing its access time (the test owns its files,
// so O_NOATIME is allowed), links not followed; empty for anything else.
inline std::string readFileKeepingAccessTime(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NOATIME | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  char block[4096];
  for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) bytes.append(block, got);
  ::close(fd);
  return bytes;
}

// Every file, folder and link below root, links not followed, with everything the
// backup promises to give back: "dir", "link:<target>", or
// "file:<mode>@<access s.ns>/<modification s.ns>:<bytes>". Reading leaves the access
// times alone, so two listings of an unchanged folder are equal.
inline std::map<std::string, std::string> exactSnapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  std::error_code ignored;
  const auto time = [](const struct timespec& t) {
    return std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec);
  };
  for (auto it = fs::recursive_directory_iterator(root, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    const std::string relative = it->path().lexically_relative(root).string();
    struct stat info{};
    ::lstat(it->path().c_str(), &info);
    if (S_ISLNK(info.st_mode)) {
      tree[relative] = "link:" + fs::read_symlink(it->path(), ignored).string();
    } else if (S_ISDIR(info.st_mode)) {
      tree[relative] = "dir";
    } else {
      tree[relative] = "file:" + std::to_string(info.st_mode & 07777) + "@" + time(info.st_atim) +
                       "/" + time(info.st_mtim) + ":" + readFileKeepingAccessTime(it->path());
    }
  }
  return tree;
}

}  // namespace larkbox::testing
