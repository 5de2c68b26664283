// Feeds arbitrary bytes to extractArchive as an archive file and checks that nothing
// appears outside the target folder, whatever the entry names say, and that links
// planted in the target lead nowhere: the file, folder and missing name they point at
// stay as they were.
//
// The work folder lives in memory (/dev/shm when it is a tmpfs) so that the file calls
// of each run cost little; it falls back to the system's temporary folder. Where the
// system cannot make the links (Wine), the runs go without them.
#ifdef _WIN32
#include <process.h>
#else
#include <sys/statfs.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "presets/extract_archive.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBaitBytes = "bait: never to be written";

fs::path makeWorkFolder() {
#ifdef _WIN32
  const fs::path folder =
      fs::temp_directory_path() / ("larkbox-extract-fuzz-" + std::to_string(::_getpid()));
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) std::abort();
  return folder;
#else
  constexpr long kTmpfsMagic = 0x01021994;
  struct statfs info {};
  const fs::path base =
      ::statfs("/dev/shm", &info) == 0 && static_cast<long>(info.f_type) == kTmpfsMagic
          ? fs::path("/dev/shm")
          : fs::temp_directory_path();
  std::string pattern = (base / "larkbox-extract-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return fs::path(pattern);
#endif
}

void removeWorkFolder();

const fs::path& workFolder() {
  static const fs::path folder = makeWorkFolder();
  // Registered once the path exists, so that it runs before the path is destroyed.
  static const bool removedAtExit = std::atexit(removeWorkFolder) == 0;
  (void)removedAtExit;
  return folder;
}

void removeWorkFolder() { larkbox::testing::removeAll(workFolder()); }

fs::path run() { return workFolder() / "run"; }
fs::path target() { return run() / "target"; }

// What the planted links point at, made once.
void makeBait() {
  static const bool made = [] {
    fs::create_directories(run() / "bait_folder");
    std::ofstream(run() / "bait_file", std::ios::binary) << kBaitBytes;
    return true;
  }();
  (void)made;
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void abortUnlessOnlyExpectedNames() {
  for (const auto& entry : fs::directory_iterator(workFolder())) {
    if (entry.path().filename() != "run") std::abort();
  }
  for (const auto& entry : fs::directory_iterator(run())) {
    const std::string name = entry.path().filename().string();
    if (name != "in.zip" && name != "target" && name != "bait_folder" && name != "bait_file")
      std::abort();
  }
  if (!fs::is_empty(run() / "bait_folder")) std::abort();
  if (larkbox::testing::isLink(run() / "bait_file") || readAll(run() / "bait_file") != kBaitBytes)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  makeBait();
  using larkbox::testing::LinkKind;
  using larkbox::testing::plantLink;
  larkbox::testing::removeAll(target());
  fs::create_directory(target());
  plantLink(target() / "link_file", "../bait_file", LinkKind::file);
  plantLink(target() / "link_dir", "../bait_folder", LinkKind::folder);
  plantLink(target() / "link_missing", "../bait_missing", LinkKind::file);
  {
    std::ofstream out(run() / "in.zip", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const int result = larkbox::extractArchive(larkbox::Text((run() / "in.zip").string()),
                                             larkbox::Text(target().string() + "\\"));
  if (result != larkbox::kArchiveUnpacked && result != larkbox::kUnpackFailed) std::abort();
  abortUnlessOnlyExpectedNames();
  return 0;
}
