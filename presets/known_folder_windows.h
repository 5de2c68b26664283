// The Windows shell's known folders (the user's application-data folders) as program
// paths. Windows only; app_data_folder_windows.cpp and data_folder_windows.cpp stand on
// it.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include "text/text.h"

namespace larkbox {

// The folder from SHGetKnownFolderPath(folder, KF_FLAG_DEFAULT) (which never creates
// it), converted from UTF-16 to GBK (a character GBK cannot hold becomes "?", so such
// a path leads nowhere), with a backslash appended when it does not end in one; the
// returned buffer is freed with CoTaskMemFree, also when the call fails. The empty
// text when the shell cannot say.
Text knownFolder(REFKNOWNFOLDERID folder);

}  // namespace larkbox
