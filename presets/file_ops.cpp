// The parts of the file layer that are the same on every platform: they are built
// only from the calls of file_ops.h, so the no-link rules hold wherever those do.
#include "presets/file_ops.h"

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

}  // namespace larkbox
