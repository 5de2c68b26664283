// The window's pictures on Windows: the embedded picture files (RCDATA resources of the
// running program, pictures.rc), decoded by GDI+ (JPEG and PNG, from bytes through a
// memory stream), scaled for their boxes, and the background cut and stretched to
// cover the window by the rules both front ends share (layout/picture_fit.h).
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "layout/layout.h"
#include "layout/picture_fit.h"

namespace larkbox::win {

// The bytes of an embedded picture file of the running program; empty when the
// program carries no such resource.
std::string_view embeddedPicture(int resourceId);
// The resource of a layout picture; 0 for Picture::None.
int pictureResource(Picture picture);

// Decodes a whole JPEG or PNG file into a picture that owns its pixels (premultiplied
// ARGB). Null for empty bytes, bytes that are not an image, a cut-off file, or when
// GDI+ is not running; never throws.
std::unique_ptr<Gdiplus::Bitmap> decodePicture(std::string_view file);

// The picture scaled to width x height with smooth filtering, ready to be drawn one to
// one. Null when it cannot be made.
std::unique_ptr<Gdiplus::Bitmap> scaledPicture(Gdiplus::Bitmap& picture, int width, int height);

// The pixels (0x00RRGGBB, rows of area.width) of a picture file cut to the area's
// proportions around its centre and stretched to the area, nearest pixel; empty when
// the file cannot be decoded.
std::vector<std::uint32_t> coveringPixels(std::string_view file, Size area);

}  // namespace larkbox::win
