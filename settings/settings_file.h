// The settings file on disk: "<configuration folder>/larkbox/larkbox.ini", read and
// replaced whole. What the text means is user_settings.h's business.
//
// The file may hold the user's personal API key, so it is the user's alone: it is
// written with owner-only permissions, replaced atomically (a temporary file beside it,
// then a rename, so a reader sees either the old or the new file and a crash never
// leaves half a file), and no symbolic link is followed at the "larkbox" folder or the
// file: a link planted there can neither redirect the write nor be read through.
#pragma once

#include <string>
#include <string_view>

namespace larkbox {

inline constexpr char kSettingsSubfolder[] = "larkbox";
inline constexpr char kSettingsFileName[] = "larkbox.ini";
// A larger file is not a settings file of ours; it reads as Unusable.
inline constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

enum class SettingsFileState {
  Missing,   // no file (or no folder, or an empty configuration folder path)
  Read,      // text holds the whole file
  Unusable,  // there is something, but not a readable regular file within the size cap
};

struct SettingsFileText final {
  SettingsFileState state = SettingsFileState::Missing;
  std::string text;
};

// Reads the file under configFolder (UTF-8). A link at "larkbox" or at the file, a
// folder or device in its place, a read error or a file over the cap: Unusable.
SettingsFileText readSettingsFile(const std::string& configFolder);

// Replaces the file with text. The configuration folder is made (mode 0700) when it
// is missing and its parent exists, and so is "larkbox" inside it. The new file gets
// mode 0600 whatever the umask and whatever mode the old one had. False when anything
// fails (an empty folder path, a link at "larkbox", no room, no permission); the old
// file is then untouched and no temporary file is left behind. Temporary files that an
// earlier writer, killed before its rename, left in "larkbox" are removed first
// (settings_leftovers.h).
//
// Linux: openat with O_NOFOLLOW for the "larkbox" folder, which is made 0700 when it
// grants its group or others anything (it was made by hand, or by an older version
// under a loose umask); O_CREAT | O_EXCL |
// O_NOFOLLOW with mode 0600 for a uniquely named temporary file in it, fsync, then
// renameat over the file (which replaces a link standing there rather than writing
// through it).
// Windows: the same steps with handles: the configuration folder made with
// CreateDirectoryW, "larkbox" made and opened with FILE_FLAG_OPEN_REPARSE_POINT (a
// reparse point, seen by the handle or by GetFileAttributesW on the path, is refused)
// and held without delete sharing, the temporary file created with CREATE_NEW, no
// sharing and FILE_FLAG_OPEN_REPARSE_POINT, FlushFileBuffers, then
// MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) over the file. The
// roaming profile folder is the user's own: its inherited ACL lets only the user,
// SYSTEM and the administrators in, which is what owner-only means there.
bool writeSettingsFile(const std::string& configFolder, std::string_view text);

}  // namespace larkbox
