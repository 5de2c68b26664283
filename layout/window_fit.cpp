/*
 * Scales layout lengths and rectangles by one factor, and lowers that factor when the window would
 * overflow the work area before centring the window there.
 */
#include "layout/window_fit.h"

#include <algorithm>
#include <cmath>

namespace larkbox {

int scaledLength(int length, double factor) {
  return static_cast<int>(std::lround(length * factor));
}

Rect scaledRect(const Rect& rect, double factor) {
  const int left = scaledLength(rect.left, factor);
  const int top = scaledLength(rect.top, factor);
  // Width comes from the rounded edges: left 1, width 1 at 1.5 gives edges 2 and 3, so width 1,
  // where scaling the width alone would give 2.
  return {left, top, scaledLength(rect.left + rect.width, factor) - left,
          scaledLength(rect.top + rect.height, factor) - top};
}

WindowFit fitWindow(Size window, double wanted, const Rect& workArea) {
  WindowFit fit;
  fit.factor = wanted;
  const bool area = workArea.width > 0 && workArea.height > 0;
  if (area && window.width > 0 && window.height > 0 &&
      (scaledLength(window.width, wanted) > workArea.width ||
       scaledLength(window.height, wanted) > workArea.height)) {
    // The smaller quotient satisfies both directions: 1000x800 in 1200x1000 gives min(1.2, 1.25) =
    // 1.2, hence 1200x960.
    fit.factor = std::min(static_cast<double>(workArea.width) / window.width,
                          static_cast<double>(workArea.height) / window.height);
  }
  Size shown{scaledLength(window.width, fit.factor), scaledLength(window.height, fit.factor)};
  if (area) {
    // The quotient may round a hair above the area's own size.
    shown = {std::min(shown.width, workArea.width), std::min(shown.height, workArea.height)};
  }
  fit.frame = {workArea.left, workArea.top, shown.width, shown.height};
  if (area) {
    fit.frame.left += (workArea.width - shown.width) / 2;
    fit.frame.top += (workArea.height - shown.height) / 2;
  }
  return fit;
}

}  // namespace larkbox
