// Whether a program runs, read from Linux's /proc: each process's name and first
// argument. Wine and Steam Play show a Windows program under its .exe name there.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>

#include "presets/system_state.h"
#include "text/ascii.h"

namespace larkbox {
namespace {

// The kernel keeps at most 15 bytes of a process's name.
constexpr std::size_t kLongestProcessName = 15;

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

// The start of a small /proc file (the name, or the arguments up to a length that
// holds any program path); what was read so far when the process goes away meanwhile,
// which the kernel reports as a read error, never as an exception.
std::string readProcFile(const std::string& path) {
  constexpr std::size_t kMostBytes = 64 * 1024;
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[4096];
  while (bytes.size() < kMostBytes) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

// The last piece of a Windows or POSIX path.
std::string_view fileNameOf(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

bool processIs(const std::string& procFolder, std::string_view programName) {
  if (programName.size() <= kLongestProcessName) {
    std::string name = readProcFile(procFolder + "/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    if (equalsIgnoringAsciiCase(name, programName)) return true;
  }
  const std::string arguments = readProcFile(procFolder + "/cmdline");
  const std::string_view first(arguments.c_str());  // up to the first zero byte
  return equalsIgnoringAsciiCase(fileNameOf(first), programName);
}

}  // namespace

bool isProgramRunning(std::string_view programName) {
  if (programName.empty()) return false;
  const std::unique_ptr<DIR, DirectoryCloser> proc(::opendir("/proc"));
  if (!proc) return false;
  while (const dirent* entry = ::readdir(proc.get())) {
    const std::string_view name(entry->d_name);
    if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos) continue;
    if (processIs("/proc/" + std::string(name), programName)) return true;
  }
  return false;
}

}  // namespace larkbox
