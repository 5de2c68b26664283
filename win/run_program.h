// The program on Windows: the platform set up (OLE, GDI+), the shared start-up
// sequence (shell/program_start.h) with the Win32 window, the platform shut down.
#pragma once

#include "stats/program_constants.h"
#include "text/text.h"
#include "win/drawn_picture_cache.h"

namespace larkbox::win {

// Where the program's window keeps its files between starts: the program's own data
// files below this data folder (stats/program_data_file.h: read without following a
// link, written whole and flushed); nothing is kept when the folder is empty.
WindowFileStore programDataStore(const Text& dataFolder);

// Runs the whole program with these constants and returns its exit code: 0 after the
// window was closed, -1 when it could not be built (a message box says so first).
int runProgram(const ProgramConstants& constants);

}  // namespace larkbox::win
