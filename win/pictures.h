// The window's pictures on Windows: the embedded picture files (RCDATA resources of the
// running program, pictures.rc), decoded by GDI+ (JPEG and PNG, from bytes through a
// memory stream) and drawn at the size the window shows them, and the background cut
// to cover the window by the rules both front ends share (layout/picture_fit.h).
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string_view>
#include <vector>

#include "layout/layout.h"
#include "layout/picture_fit.h"
#include "win/memory_bitmap.h"

namespace larkbox::win {

// The bytes of an embedded picture file of the running program; empty when the
// program carries no such resource.
std::string_view embeddedPicture(int resourceId);
// The resource of a layout picture; 0 for Picture::None.
int pictureResource(Picture picture);

// A picture file drawn at the size it is shown: its pixels, and a GDI+ bitmap over
// them to draw it with. Moving it keeps the bitmap over the same pixels.
struct ShownPicture final {
  std::vector<std::uint32_t> pixels;        // premultiplied ARGB, top row first
  std::unique_ptr<Gdiplus::Bitmap> bitmap;  // size.width x size.height, over pixels
  Size size;                                // the size it is shown at
  Size own;                                 // the picture's own size in the file

  explicit operator bool() const { return bitmap != nullptr; }
};

// Decodes a whole JPEG or PNG file and draws it at this size with high-quality
// (bicubic) interpolation, from the file's own pixels whatever the size: a picture is
// never enlarged from a smaller copy. Empty (no bitmap, own 0 x 0) for empty bytes,
// bytes that are not an image, a cut-off file, an empty size, or when GDI+ is not
// running; never throws.
ShownPicture pictureAtSize(std::string_view file, Size size);
// A picture drawn before, from the bytes of its pixels (size.width x size.height x 4,
// premultiplied ARGB); empty when they are not that many or GDI+ is not running.
ShownPicture pictureFromPixels(std::string_view pixelBytes, Size size, Size own);

// A picture file cut to the area's proportions around its centre (the rules both
// front ends share, layout/picture_fit.h) and drawn at the area's size with
// high-quality interpolation; empty when the file cannot be decoded.
MemoryBitmap coveringPicture(std::string_view file, Size area);
// The same from a picture decoded already; empty for none.
MemoryBitmap coveringPicture(Gdiplus::Bitmap* picture, Size area);
// A covering picture drawn before, from the bytes of its pixels (0x00RRGGBB); empty
// when they are not area.width x area.height x 4.
MemoryBitmap coveringFromPixels(std::string_view pixelBytes, Size area);

// A picture file decoded on a thread of its own while the caller goes on: the
// background's JPEG takes about as long to decode as the window takes to build. The
// bytes must outlive it (an embedded picture's do); destroying it waits for the thread.
class PictureDecoding final {
 public:
  explicit PictureDecoding(std::string_view file);
  // The decoded picture, null when the file cannot be decoded; waits for it. Once.
  std::unique_ptr<Gdiplus::Bitmap> take();

 private:
  std::future<std::unique_ptr<Gdiplus::Bitmap>> decoded_;
};

}  // namespace larkbox::win
