// Where the user's own settings live: the configuration folder of the desktop, in
// which the program keeps "larkbox/larkbox.ini".
#pragma once

#include <string>

namespace larkbox {

// The user's configuration folder as UTF-8, without a trailing separator; empty when
// none can be found. It may not exist yet.
//
// Linux: $XDG_CONFIG_HOME when it is set to an absolute path (a relative one is
// ignored, as the XDG base directory rules say), else "<home>/.config" with home from
// $HOME, else from the password database.
//
// Windows: the roaming application-data folder, SHGetKnownFolderPath(
// FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path) (for example
// "C:\Users\<user>\AppData\Roaming"), converted from UTF-16 to UTF-8 and the returned
// buffer freed with CoTaskMemFree; empty when the call fails. No environment variable
// is read there.
std::string userSettingsFolder();

}  // namespace larkbox
