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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

// The run's names, made once: building paths anew on every run cost more than a
// rejected archive does.
struct RunPaths {
  fs::path run = workFolder() / "run";
  fs::path target = run / "target";
  fs::path archive = run / "in.zip";
  fs::path baitFile = run / "bait_file";
  fs::path baitFolder = run / "bait_folder";
  larkbox::Text archiveText{archive.string()};
  larkbox::Text targetText{target.string() + "\\"};
};

const RunPaths& paths() {
  static const RunPaths made;
  return made;
}

// Whole files through unbuffered stdio: the streams' buffers and locales were a good
// part of each run's allocations.
void writeFile(const fs::path& path, const void* data, std::size_t size) {
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (file == nullptr) std::abort();
  std::setvbuf(file, nullptr, _IONBF, 0);
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

std::string readAll(const fs::path& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  if (file == nullptr) return bytes;
  std::setvbuf(file, nullptr, _IONBF, 0);
  char block[256];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
    bytes.append(block, got);
  std::fclose(file);
  return bytes;
}

// What the planted links point at, made once.
void makeBait() {
  static const bool made = [] {
    fs::create_directories(paths().baitFolder);
    writeFile(paths().baitFile, kBaitBytes, std::strlen(kBaitBytes));
    return true;
  }();
  (void)made;
}

void abortUnlessOnlyExpectedNames() {
  for (const auto& entry : fs::directory_iterator(workFolder())) {
    if (entry.path().filename() != "run") std::abort();
  }
  for (const auto& entry : fs::directory_iterator(paths().run)) {
    const std::string name = entry.path().filename().string();
    if (name != "in.zip" && name != "target" && name != "bait_folder" && name != "bait_file")
      std::abort();
  }
  if (!fs::is_empty(paths().baitFolder)) std::abort();
  if (larkbox::testing::isLink(paths().baitFile) || readAll(paths().baitFile) != kBaitBytes)
    std::abort();
}

// The names the target holds straight after it was made (the links that could be
// planted), and whether it still holds exactly those, each still a link. Most inputs
// are no archive at all and leave the target untouched; it is made afresh only after a
// run that changed it, which saves a good part of each run's file calls.
std::vector<std::string> plantedNames;

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool targetAsPlanted() {
  if (namesIn(paths().target) != plantedNames) return false;
  for (const std::string& name : plantedNames) {
    if (!larkbox::testing::isLink(paths().target / name)) return false;
  }
  return true;
}

void plantTarget() {
  using larkbox::testing::LinkKind;
  using larkbox::testing::plantLink;
  const fs::path& target = paths().target;
  larkbox::testing::removeAll(target);
  fs::create_directory(target);
  plantLink(target / "link_file", "../bait_file", LinkKind::File);
  plantLink(target / "link_dir", "../bait_folder", LinkKind::Folder);
  plantLink(target / "link_missing", "../bait_missing", LinkKind::File);
  plantedNames = namesIn(target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  makeBait();
  static bool planted = false;
  if (!planted) {
    plantTarget();
    planted = true;
  }
  writeFile(paths().archive, data, size);
  const larkbox::UnpackOutcome outcome =
      larkbox::extractArchive(paths().archiveText, paths().targetText);
  if (outcome == larkbox::UnpackOutcome::NoArchive) std::abort();
  abortUnlessOnlyExpectedNames();
  if (!targetAsPlanted()) plantTarget();
  return 0;
}
