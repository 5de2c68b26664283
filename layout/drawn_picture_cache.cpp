#include "layout/drawn_picture_cache.h"

#include <memory>
#include <system_error>
#include <utility>

namespace larkbox {

DrawnPictureCache::DrawnPictureCache(WindowFileStore store) : store_(std::move(store)) {}

DrawnPictureCache::~DrawnPictureCache() {
  if (writing_.valid()) writing_.wait();
}

const DrawnPicture* DrawnPictureCache::find(Size window, const DrawnPictureKey& key) {
  if (!store_.read) return nullptr;
  if (readFor_ != window) {
    readFor_ = window;
    pictures_.clear();
    std::optional<std::string> read =
        store_.read(drawnPicturesFileName(window), drawnPicturesFileLimit(window));
    bytes_ = read ? std::move(*read) : std::string();
    pictures_ = drawnPicturesIn(bytes_);
  }
  for (const DrawnPicture& picture : pictures_) {
    if (picture.key == key) return &picture;
  }
  return nullptr;
}

void DrawnPictureCache::release() {
  readFor_.reset();
  pictures_.clear();
  // Swapped out, not assigned: an empty string assigned would keep the buffer.
  std::string().swap(bytes_);
}

void DrawnPictureCache::keep(Size window, std::string bytes) {
  if (!store_.write) return;
  if (writing_.valid()) writing_.wait();
  // What this size's file holds from now on: the next find for it reads it again.
  if (readFor_ == window) readFor_.reset();
  const auto write = [store = store_, name = drawnPicturesFileName(window),
                      file = std::make_shared<const std::string>(std::move(bytes))] {
    // A file that cannot be written costs the next start its drawing, nothing more.
    store.write(name, *file);
  };
  try {
    writing_ = std::async(std::launch::async, write);
  } catch (const std::system_error&) {
    // No thread to be had: written here and now.
    write();
  }
}

}  // namespace larkbox
