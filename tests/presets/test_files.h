// Real files in a throw-away folder for the preset tests. What a file system keeps
// differs between the platforms (permission bits and nanoseconds on POSIX, attribute
// bits, a creation time and 100-nanosecond steps on Windows); the helpers below show
// each platform's own in the same shape, so that most tests read alike on both.
// test_files_posix.cpp and test_files_windows.cpp hold the platform parts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "presets/file_ops.h"

namespace larkbox::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it
// (read-only files too; links are removed as themselves).
class TempFolder final {
 public:
  TempFolder();
  ~TempFolder();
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

// Seconds since 1970 of a date and time read as UTC.
std::int64_t utcSeconds(int year, int month, int day, int hour, int minute, int second);

// The whole seconds of a file's modification and access times; -1 when there is no
// file.
std::int64_t modificationTime(const fs::path& path);
std::int64_t accessTime(const fs::path& path);

// Sets the access and modification times of a file (not of a link).
void setFileTimes(const fs::path& path, std::int64_t seconds);

// Sets a file's times exactly, as far as the platform keeps them (Windows: 100
// nanosecond steps, and a creation time, which Wine does not keep).
void setExactTimes(const fs::path& path, const FileStamp& times);

// A file's attributes and times as the file system reports them, the link itself
// rather than its target: the permission bits on POSIX, the FILE_ATTRIBUTE_* bits a
// FileStamp keeps on Windows.
FileStamp stampOf(const fs::path& path);

// "<attributes>@<access>/<modification>" with times as "<seconds>.<nanoseconds>", and
// on Windows "/<creation>" after them: what the backup promises to give back.
std::string stampText(const FileStamp& stamp);

// The bytes of a file read without changing its access time, links not followed;
// empty for anything else. POSIX: O_NOATIME (the test owns its files). Windows: the
// access time is set back after reading.
std::string readFileKeepingAccessTime(const fs::path& path);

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

// Every file, folder and link below root, links neither followed nor entered: "dir",
// "link:<target>" (POSIX) or "link" (Windows), or "file:<attributes>@<modification
// seconds>:<bytes>". Shows a write through a link, a changed time or mode, and a stray
// temporary file.
std::map<std::string, std::string> detailedSnapshot(const fs::path& root);

// The same with everything the backup promises to give back: "file:" + stampText +
// ":" + bytes. Reading leaves the access times alone, so two listings of an unchanged
// folder are equal.
std::map<std::string, std::string> exactSnapshot(const fs::path& root);

enum class LinkKind { File, Folder };

// Makes `link` a symbolic link to `target` (Windows: a symbolic link, or a junction
// for a folder when symbolic links need a privilege the test lacks). False when the
// system cannot make one there: Wine 8 reports success for CreateSymbolicLinkW but
// makes nothing, and has no junctions.
bool plantLink(const fs::path& link, const fs::path& target, LinkKind kind);

// Whether a link (a reparse point on Windows) is at the path itself.
bool isLink(const fs::path& path);

// Read-only as the platform says it: no owner-write bit, or FILE_ATTRIBUTE_READONLY.
void makeReadOnly(const fs::path& path);
bool isReadOnly(const fs::path& path);

// Sets a file's attributes as a FileStamp keeps them (POSIX: chmod; Windows:
// SetFileAttributesW).
void setAttributes(const fs::path& path, std::uint32_t attributes);

// Removes a file, a link (itself) or a folder with everything in it, read-only files
// included (Windows refuses to remove those as they are).
void removeAll(const fs::path& path);

// A program that only sleeps, copied into folder under name and started there, ended
// when the object goes: a copy of /bin/sleep on Linux (which shows in /proc under its
// name before the constructor returns), of the tests' sleeper on Windows.
class RunningProgram final {
 public:
  RunningProgram(const fs::path& folder, const std::string& name);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const { return started_; }

 private:
  bool started_ = false;
  std::intptr_t process_ = 0;  // the pid, or the process handle
};

}  // namespace larkbox::testing
