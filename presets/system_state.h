// What the preset installer asks of the operating system besides files: where the
// user's own data folder is, in which larkbox keeps its backup, and whether a program
// (the game) is running. Each platform answers in a file of its own; a Windows build
// replaces data_folder_posix.cpp and running_programs_posix.cpp only.
#pragma once

#include <string_view>

#include "text/text.h"

namespace larkbox {

// The user's per-user data folder, ending in a backslash, in the program's path
// notation (GBK, see file_ops.h); the empty text when there is none. It is never
// created here. larkbox keeps its own data in "larkbox\" below it.
//
// Linux: $XDG_DATA_HOME when it is set to an absolute path, else the home folder
// ($HOME, or the password database's entry when HOME is unset or empty) followed by
// ".local/share"; empty when neither gives a folder. A relative XDG_DATA_HOME is
// ignored, as the XDG base directory rules say.
// Windows: SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT) (the folder
// is not created), the result converted from UTF-16 through code page 936, the
// buffer released with CoTaskMemFree; empty when the call fails
// (known_folder_windows.h).
Text userDataFolder();

// Whether a process of this program is running for anyone on the machine. The name is
// an executable's file name ("TslGame.exe") and is compared without regard to ASCII
// case, as Windows compares file names; an empty name gives false.
//
// Linux: every /proc/<pid>: its name (/proc/<pid>/comm, which the kernel cuts to 15
// bytes, so it only counts for names that fit) equals the name, or its first argument
// (/proc/<pid>/cmdline up to the first zero byte) ends in the name right after a "/"
// or "\" or is the name itself. That finds the game under Wine and Steam Play, whose
// processes carry the Windows path of the executable ("C:\...\TslGame.exe") as their
// first argument and its file name as their process name. Processes that vanish while
// being looked at are skipped.
// Windows: CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS), then Process32FirstW /
// Process32NextW over the snapshot, comparing each PROCESSENTRY32W::szExeFile with
// CompareStringOrdinal(..., bIgnoreCase TRUE); the snapshot handle is closed on every
// path. False when the snapshot cannot be taken.
bool isProgramRunning(std::string_view programName);

}  // namespace larkbox
