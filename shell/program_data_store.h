// Where the program's window keeps its files between starts (layout/drawn_picture_cache.h):
// the program's own data files below a data folder (stats/program_data_file.h: read
// without following a link, written whole under a temporary name, flushed and
// renamed). Both front ends hand it to their window.
#pragma once

#include "layout/drawn_picture_cache.h"
#include "text/text.h"

namespace larkbox {

// The store on <dataFolder>\larkbox\; nothing is read or kept when the folder is empty.
WindowFileStore programDataStore(const Text& dataFolder);

}  // namespace larkbox
