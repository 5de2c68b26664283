#include "presets/presets.h"

#include <span>

#include "presets/extract_archive.h"
#include "presets/file_ops.h"
#include "presets/preset_archives.h"

namespace larkbox {
namespace {

constexpr const char* kConfigFolder = "..\\Local\\TslGame\\Saved\\Config\\WindowsNoEditor\\";

std::span<const unsigned char> archiveData(int n) {
  return n == 1 ? presetArchive1 : presetArchive2;
}

}  // namespace

Text presetFolder(const Text& appDataFolder) {
  return concatText({appDataFolder, kConfigFolder});
}

Text presetArchivePath(int n, const Text& appDataFolder) {
  if (n == 1) return concatText({presetFolder(appDataFolder), "fangan1.zip"});
  if (n == 2) return concatText({presetFolder(appDataFolder), "fangan2.zip"});
  return {};
}

void installPreset(int n, const Text& appDataFolder) {
  if (n != 1 && n != 2) return;
  const std::span<const unsigned char> data = archiveData(n);
  // Each step's result is ignored on purpose: a missing folder makes the write fail,
  // the unpacking find no archive and the delete find nothing, so nothing changes.
  writeBytesToFile(presetArchivePath(n, appDataFolder), Bytes(data.data(), data.size()));
  extractArchive(presetArchivePath(n, appDataFolder), presetFolder(appDataFolder));
  deleteFile(presetArchivePath(n, appDataFolder));
}

void installPreset(int n) {
  installPreset(n, appDataFolder());
}

}  // namespace larkbox
