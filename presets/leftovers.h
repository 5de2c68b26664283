// What a larkbox ended half-way (killed, a power cut) leaves in a folder it writes, and
// removing it. Only names that are certainly ours go: the temporary files every write
// goes through (file_ops.h's NewFile, ".larkbox-<number>.tmp" and
// ".larkbox-<number>-<number>.tmp"), and, in the game's folder, the archives fangan1.zip
// and fangan2.zip that earlier versions unpacked there, when their bytes are exactly one
// of the archives this program carries. A file the player made or changed is never
// touched, however like ours its name.
#pragma once

#include "presets/file_ops.h"
#include "text/text.h"

namespace larkbox {

// Whether a name is one a NewFile writes under: ".larkbox-", one or two numbers joined
// by "-", ".tmp". Case counts: that is how the program writes it.
bool isOwnTemporaryName(const Text& name);

enum class Leftovers {
  Temporaries,             // larkbox's own folders
  TemporariesAndArchives,  // the game's folder
};

// Removes the regular files of the folder that are ours (above); links, folders and
// anything else of such a name stay. Best effort: what cannot be listed or removed
// stays, and the next call tries again. Callers hold the backup's lock
// (preset_backup.h), so that no other larkbox is writing a temporary file there.
void removeOwnLeftovers(const FolderHandle& folder, Leftovers kinds);

}  // namespace larkbox
