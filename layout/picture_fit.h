// How the window fits its pictures, without any toolkit: the background is cut to the
// window's proportions around its centre and scaled to cover it. Both front ends cut
// it so, and the two windows show the same part of the scene; the Qt window shrinks
// the cut in place with stretchInPlace.
#pragma once

#include <cstdint>

#include "layout/layout.h"

namespace larkbox {

struct Size final {
  int width = 0;
  int height = 0;
  friend bool operator==(Size, Size) = default;
};

// The part of a picture of this size that covers an area of that size once scaled:
// the area's proportions, as large as the picture allows, centred (odd leftovers go
// to the right and bottom). Sizes are rounded down as Qt's QSize::scaled rounds them.
// An empty picture or area gives the whole picture.
Rect coveringCut(Size picture, Size area);

// Stretches the packed 32-bit pixels of a from-sized picture (rows of from.width
// pixels, no padding) to a to-sized one, no larger in either direction, in the same
// memory. Nearest pixel, sampled as Qt's fast scaling samples (16.16 fixed point from
// the centre of the first pixel), so the result equals QImage::scaled(to,
// Qt::IgnoreAspectRatio, Qt::FastTransformation). A target larger than the source in
// either direction, or an empty one, leaves the pixels alone.
void stretchInPlace(std::uint32_t* pixels, Size from, Size to);

}  // namespace larkbox
