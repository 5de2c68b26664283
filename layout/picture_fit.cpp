#include "layout/picture_fit.h"

#include <cmath>
#include <cstddef>

namespace larkbox {

Rect coveringCut(Size picture, Size area) {
  const Rect whole{0, 0, picture.width, picture.height};
  if (picture.width <= 0 || picture.height <= 0 || area.width <= 0 || area.height <= 0)
    return whole;
  // The area's proportions at the picture's height, unless that is wider than the
  // picture; then at the picture's width.
  const std::int64_t widthAtFullHeight =
      static_cast<std::int64_t>(picture.height) * area.width / area.height;
  Size cut;
  if (widthAtFullHeight <= picture.width) {
    cut = {static_cast<int>(widthAtFullHeight), picture.height};
  } else {
    cut = {picture.width,
           static_cast<int>(static_cast<std::int64_t>(picture.width) * area.height / area.width)};
  }
  return {(picture.width - cut.width) / 2, (picture.height - cut.height) / 2, cut.width,
          cut.height};
}

// In place is safe: every pixel is read from an offset at or after the one it is
// written to, and all earlier writes went below it.
void stretchInPlace(std::uint32_t* pixels, Size from, Size to) {
  if (to.width <= 0 || to.height <= 0 || to.width > from.width || to.height > from.height) return;
  const int stepX = static_cast<int>(0x10000 / (static_cast<double>(to.width) / from.width));
  const int stepY = static_cast<int>(0x10000 / (static_cast<double>(to.height) / from.height));
  const auto firstSample = [](int step) {
    return static_cast<std::uint32_t>(std::ceil(0.5 * step)) - 1;
  };
  std::uint32_t sourceY = firstSample(stepY);
  for (int y = 0; y < to.height; ++y, sourceY += stepY) {
    const std::uint32_t* in = pixels + static_cast<std::ptrdiff_t>(sourceY >> 16) * from.width;
    std::uint32_t* out = pixels + static_cast<std::ptrdiff_t>(y) * to.width;
    std::uint32_t sourceX = firstSample(stepX);
    for (int x = 0; x < to.width; ++x, sourceX += stepX) out[x] = in[sourceX >> 16];
  }
}

}  // namespace larkbox
