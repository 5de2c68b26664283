// POSIX side of the file layer: "\" becomes "/", GBK becomes UTF-8, and Windows'
// "normal" attributes become "writable by the owner".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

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

int openForWriting(const Text& path) {
  if (path.empty()) return -1;
  const std::string native = nativePath(path);
  int fd;
  do {
    fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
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

}  // namespace

bool writeBytesToFile(const Text& path, const Bytes& bytes) {
  OutputFile file(path);
  if (!file.isOpen()) return false;
  const bool written = file.write(bytes.data(), bytes.str().size());
  return file.close() && written;
}

bool deleteFile(const Text& path) {
  return !path.empty() && ::unlink(nativePath(path).c_str()) == 0;
}

bool isFile(const Text& path) {
  struct stat info{};
  return statPath(path, info) && S_ISREG(info.st_mode);
}

bool isFolder(const Text& path) {
  struct stat info{};
  return statPath(path, info) && S_ISDIR(info.st_mode);
}

bool createFolder(const Text& path) {
  if (path.empty()) return false;
  if (::mkdir(nativePath(path).c_str(), 0777) == 0) return true;
  return errno == EEXIST && isFolder(path);
}

bool makeFileNormal(const Text& path) {
  struct stat info{};
  if (!statPath(path, info) || !S_ISREG(info.st_mode)) return false;
  if ((info.st_mode & S_IWUSR) != 0) return true;
  return ::chmod(nativePath(path).c_str(), (info.st_mode & 07777) | S_IWUSR) == 0;
}

OutputFile::OutputFile(const Text& path) : handle_(openForWriting(path)) {}

OutputFile::~OutputFile() { close(); }

bool OutputFile::write(const char* data, std::size_t size) {
  return isOpen() && writeAll(static_cast<int>(handle_), data, size);
}

bool OutputFile::setTimes(std::int64_t unixSeconds) {
  if (!isOpen()) return false;
  // POSIX keeps no settable creation time; access and modification times are set.
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(unixSeconds);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return ::futimens(static_cast<int>(handle_), times) == 0;
}

bool OutputFile::close() {
  if (!isOpen()) return false;
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  return ::close(fd) == 0;
}

}  // namespace larkbox
