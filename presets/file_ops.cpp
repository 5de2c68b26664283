// The parts of the file layer that are the same on every platform: they are built
// only from the calls of file_ops.h, so the no-link rules hold wherever those do.
#include "presets/file_ops.h"

#include <string>
#include <vector>

#include "presets/program_path.h"

namespace larkbox {

bool writeBytesToFile(const Text& path, const Bytes& bytes) {
  if (path.empty()) return false;
  const FolderAndName parts = splitFolderAndName(path.str());
  if (parts.name.empty()) return false;
  const FolderHandle folder =
      FolderHandle::open(parts.folder.empty() ? Text(".") : Text(parts.folder));
  NewFile file(folder);
  return file.isOpen() && file.write(bytes.data(), bytes.str().size()) && file.commit(parts.name);
}

bool createFolderPath(const Text& path) {
  if (path.empty()) return false;
  std::vector<std::string> pieces = splitProgramPath(path.str());
  if (pieces.back().empty()) pieces.pop_back();  // the empty piece after a trailing separator
  std::string reached;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    reached += pieces[i];
    // The empty piece before a leading "/" and prefixes that exist need nothing. A
    // folder that the path only enters to leave again with ".." is not created: the
    // result would be a stray folder beside the target.
    const bool leftAgain = i + 1 < pieces.size() && pieces[i + 1] == "..";
    if (!pieces[i].empty() && !leftAgain && !isFolder(Text(reached)) &&
        !createFolder(Text(reached)))
      return false;
    reached += '\\';
  }
  return isFolder(path);
}

}  // namespace larkbox
