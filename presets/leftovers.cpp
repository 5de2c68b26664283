/*
 * Clears a folder of files an interrupted run left behind. The folder's names are listed once, up
 * front; each is then judged by its form or, where archives are asked for, by its name and exact
 * bytes. Deletion also requires the entry to be a regular file.
 */
#include "presets/leftovers.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "presets/folder_state.h"
#include "presets/preset_archives.h"

namespace larkbox {
namespace {

constexpr std::string_view kTemporaryStart = ".larkbox-";
constexpr std::string_view kTemporaryEnd = ".tmp";

// One or two runs of digits joined by "-".
bool isNumbers(std::string_view text) {
  // "12" and "12-7" pass; "12-" fails on its empty second run, "1-2-3" on the dash within it.
  const std::size_t dash = text.find('-');
  const auto digits = [](std::string_view run) {
    return !run.empty() && run.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (dash == std::string_view::npos) return digits(text);
  return digits(text.substr(0, dash)) && digits(text.substr(dash + 1));
}

bool isOurArchive(const FolderHandle& folder, const Text& name) {
  const std::span<const unsigned char> archives[] = {presetArchive1, presetArchive2};
  if (name.str() != "fangan1.zip" && name.str() != "fangan2.zip") return false;
  // A file larger than the larger archive can equal neither, so that size is the reading limit.
  std::uint64_t largest = 0;
  for (const auto& archive : archives) largest = std::max<std::uint64_t>(largest, archive.size());
  const std::optional<SavedFile> file = readSavedFile(folder, name, largest);
  if (!file) return false;
  // Either archive's bytes will do under either name.
  for (const auto& archive : archives) {
    if (std::string_view(reinterpret_cast<const char*>(archive.data()), archive.size()) ==
        file->bytes)
      return true;
  }
  return false;
}

}  // namespace

bool isOwnTemporaryName(const Text& name) {
  const std::string_view text = name.str();
  // Demands at least one character between start and end, which also keeps the length computed
  // below from wrapping: ".larkbox-.tmp" has just 9 + 4 characters and is refused.
  if (text.size() <= kTemporaryStart.size() + kTemporaryEnd.size() ||
      !text.starts_with(kTemporaryStart) || !text.ends_with(kTemporaryEnd))
    return false;
  return isNumbers(text.substr(kTemporaryStart.size(),
                               text.size() - kTemporaryStart.size() - kTemporaryEnd.size()));
}

void removeOwnLeftovers(const FolderHandle& folder, Leftovers kinds) {
  const std::optional<std::vector<Text>> names = folder.names();
  if (!names) return;
  for (const Text& name : *names) {
    // The archive test, which reads the file, runs only when the name is no temporary one and
    // `kinds` includes archives.
    const bool ours = isOwnTemporaryName(name) ||
                      (kinds == Leftovers::TemporariesAndArchives && isOurArchive(folder, name));
    if (ours && folder.entryKind(name) == EntryKind::File) folder.removeFile(name);
  }
}

}  // namespace larkbox
