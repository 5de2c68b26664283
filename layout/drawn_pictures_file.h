// The file in which a window keeps its pictures as it drew them, from one start to
// the next (drawn_picture_cache.h says why and when). No toolkit: the bytes only.
//
// One file per window size, named after it ("drawn-pictures-621x742.bin"). It begins
// with the line "larkbox drawn pictures 1\n", then holds each picture as eight
// little-endian 32-bit numbers (the picture, as a number the front end gives each of
// its pictures; its file's length and CRC-32; the size it was drawn at; the picture's
// own size in its file, or the drawn size where the window does not report it; the
// pixels' format, as the front end names it) followed by its width x height 32-bit
// pixels, top row first. The number in the first line changes whenever the drawing
// does, so a file from another drawing reads as nothing. A format of our own: it is the
// pixels as the window holds them, read back without a decoder, which is the whole
// point of keeping them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout/picture_fit.h"

namespace larkbox {

// What a drawing depends on: the picture file (named by the front end's number for it,
// checked by its length and CRC-32) and the size it is drawn at.
struct DrawnPictureKey final {
  int resource = 0;
  std::uint32_t fileLength = 0;
  std::uint32_t fileCrc = 0;
  Size shown;
  friend bool operator==(const DrawnPictureKey&, const DrawnPictureKey&) = default;
};

// The key of a picture file drawn at a size.
DrawnPictureKey drawnPictureKey(int resource, std::string_view file, Size shown);

// One drawn picture: its key, the picture's own size in its file, the format of its
// pixels (0 where the front end has only one), and the bytes of its shown.width x
// shown.height 32-bit pixels as they lie in memory (owned elsewhere: the file's bytes,
// or the window's bitmap).
struct DrawnPicture final {
  DrawnPictureKey key;
  Size own;
  std::uint32_t format = 0;
  std::string_view pixels;
};

// The file's name for a window of this size.
std::string drawnPicturesFileName(Size window);

// The most bytes a file for a window of this size may hold: eight window-sized
// pictures and their headings, far more than the window draws; a larger file is not
// one of ours.
std::uint64_t drawnPicturesFileLimit(Size window);

// The file's bytes for these pictures. A picture whose pixels are not exactly
// shown.width x shown.height x 4 bytes is left out.
std::string drawnPicturesFile(std::span<const DrawnPicture> pictures);

// The pictures a file holds, their pixels pointing into bytes (which must outlive
// them). Nothing at all when the file is not wholly of this format: another first
// line, a cut-off picture, a size of 0 or beyond any int, or bytes left over.
std::vector<DrawnPicture> drawnPicturesIn(std::string_view bytes);

}  // namespace larkbox
