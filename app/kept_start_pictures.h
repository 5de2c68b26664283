// The window's start pictures as drawn, kept from one start to the next
// (layout/drawn_picture_cache.h): taken from the kept file when every one of them is
// there for this size (on the thread that decodes the start pictures,
// picture_loading.h), and the file of those a start drew put together (on the window's
// thread, once it has painted).
#pragma once

#include <QSize>
#include <string>

#include "app/picture_loading.h"
#include "layout/drawn_picture_cache.h"

namespace larkbox::app {

// Fills the pictures from what the cache keeps for a window whose background covers
// backgroundSize, the title icon at titleIconSize and the others at their own sizes;
// true when every one of them was there (with the same file, size and a 32-bit
// format). False leaves the pictures empty.
bool takeKeptStartPictures(DrawnPictureCache& kept, QSize backgroundSize, QSize titleIconSize,
                           StartPictures& pictures);

// The kept file's bytes for pictures drawn for those sizes (each in a 32-bit format:
// one in another is kept converted, the same pixels). The pictures are shared, not
// copied.
std::string keptStartPicturesFile(StartPictures pictures, QSize backgroundSize,
                                  QSize titleIconSize);

}  // namespace larkbox::app
