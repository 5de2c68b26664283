// Feeds arbitrary bytes to extractArchive as an archive file and checks that nothing
// appears outside the target folder, whatever the entry names say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "presets/extract_archive.h"

namespace fs = std::filesystem;

namespace {

const fs::path& workFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "larkbox-extract-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(workFolder(), ignored);
    });
    return fs::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path run = workFolder() / "run";
  std::error_code ignored;
  fs::remove_all(run, ignored);
  fs::create_directories(run / "target");
  {
    std::ofstream out(run / "in.zip", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const int result = larkbox::extractArchive(larkbox::Text((run / "in.zip").string()),
                                             larkbox::Text((run / "target").string() + "\\"));
  if (result != larkbox::kArchiveUnpacked && result != larkbox::kUnpackFailed) std::abort();
  // Only the archive and the target may be beside each other, one and two levels up.
  for (const auto& entry : fs::directory_iterator(run)) {
    const std::string name = entry.path().filename().string();
    if (name != "in.zip" && name != "target") std::abort();
  }
  for (const auto& entry : fs::directory_iterator(workFolder())) {
    if (entry.path().filename() != "run") std::abort();
  }
  return 0;
}
