// The file and folder operations the preset installer and the extractor stand on.
//
// Paths are GBK texts in the program's own notation: "\" separates folders and ".." is
// kept as written (never normalised away here). Each platform file maps such a path to
// a native one; on POSIX every "\" becomes "/" and the text is converted to UTF-8, so
// "<folder>\..\Local" climbs through the real folder as the operating system resolves
// it. This header is the only thing the installer knows of the operating system; a
// Windows build replaces file_ops_posix.cpp and app_data_folder_posix.cpp only.
#pragma once

#include <cstdint>
#include <string>

#include "text/text.h"

namespace larkbox {

// The user's roaming application-data folder, ending in a backslash; the empty text
// when there is none. It is never created here. On Linux: the roaming folder of the
// game's Steam Play prefix, else that of the Wine prefix ($WINEPREFIX or ~/.wine).
Text appDataFolder();

// Creates the file or truncates an existing one and writes the whole buffer. False
// for an empty path, a file that cannot be created (a missing folder on the path is
// not created) or a write that fails part-way.
bool writeBytesToFile(const Text& path, const Bytes& bytes);

// Removes the file. False for an empty path or when nothing was removed.
bool deleteFile(const Text& path);

// The native form of a program path (see above). Empty for an empty path.
std::string nativePath(const Text& path);

bool isFile(const Text& path);
bool isFolder(const Text& path);

// Creates one folder whose parent exists. True when it exists afterwards.
bool createFolder(const Text& path);

// Makes an existing file "normal": writable by its owner and, where the platform has
// them, without the read-only, hidden and system attributes. False when there is no
// such file or its attributes cannot be changed.
bool makeFileNormal(const Text& path);

// A file opened for writing, created or truncated, not shared with other writers
// where the platform can refuse them. Closed by its destructor.
class OutputFile final {
 public:
  explicit OutputFile(const Text& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool isOpen() const { return handle_ >= 0; }
  // Writes the whole buffer; false when the file is not open or a write fails.
  bool write(const char* data, std::size_t size);
  // Sets the creation (where the platform keeps one), last-access and last-write
  // times, given as seconds since 1970-01-01 UTC.
  bool setTimes(std::int64_t unixSeconds);
  // Closes the file; false when the platform reports a failure while flushing.
  bool close();

 private:
  std::intptr_t handle_ = -1;  // file descriptor or HANDLE of the platform
};

}  // namespace larkbox
