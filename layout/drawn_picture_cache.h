// A window's own pictures as it drew them, kept from one start to the next. Decoding
// the pictures and drawing them at the size shown is much of what a window's start
// costs beyond its texts (under Wine, whose GDI+ draws pixel by pixel, more than all
// the rest together; under Qt a second core's worth of decoding); reading the drawn
// pixels back costs about a millisecond. The first start at a size draws them and keeps
// them; every later one at that size reads them. The file (drawn_pictures_file.h) lives
// where the program keeps its data (the store the window is given); a picture file
// that changed, a file that is damaged or of another drawing, or no store at all, and
// the window draws as on a first start. One thread at a time may use a cache.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/drawn_pictures_file.h"
#include "layout/picture_fit.h"

namespace larkbox {

// Where the window keeps files of its own between starts. read gives a file's bytes,
// nothing when there is no such file or it holds more than mostBytes; write puts the
// bytes under the name whole (a reader sees the old file or the new one), false when
// it cannot. Either left empty: nothing is read, nothing kept.
struct WindowFileStore final {
  std::function<std::optional<std::string>(const std::string& name, std::uint64_t mostBytes)> read;
  std::function<bool(const std::string& name, std::string_view bytes)> write;
};

class DrawnPictureCache final {
 public:
  explicit DrawnPictureCache(WindowFileStore store);
  // Waits for a file being written.
  ~DrawnPictureCache();
  DrawnPictureCache(const DrawnPictureCache&) = delete;
  DrawnPictureCache& operator=(const DrawnPictureCache&) = delete;

  // The picture kept with this key for a window of this size; null when none is. The
  // size's file is read when a size is asked for the first time after another (or
  // after release). The pixels stay valid until a call for another size or release.
  const DrawnPicture* find(Size window, const DrawnPictureKey& key);
  // Frees the file read, once the pictures are copied out of it.
  void release();

  // Keeps a file's bytes (drawnPicturesFile's) as the pictures of a window of this
  // size, in place of what was kept for it, written on a thread of their own (the store
  // flushes them to the disk). Nothing when there is no store.
  void keep(Size window, std::string file);

 private:
  WindowFileStore store_;
  std::optional<Size> readFor_;  // the size whose file bytes_ holds
  std::string bytes_;
  std::vector<DrawnPicture> pictures_;  // pointing into bytes_
  std::future<void> writing_;
};

}  // namespace larkbox
