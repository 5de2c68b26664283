// How the window, laid out in 96-dpi pixels, stands on a screen: one factor for every
// rectangle, font size and picture (the screen's scaling, lowered just enough for the
// whole window to fit the work area), and the window's place, centred in that area.
// The layout table stays in 96-dpi pixels; both front ends scale it with these.
#pragma once

#include "layout/layout.h"
#include "layout/picture_fit.h"

namespace larkbox {

// A length of the layout at this factor, rounded to the nearest pixel (halves away
// from zero: 621 at 1.5 is 932).
int scaledLength(int length, double factor);

// A rectangle at this factor with each edge rounded on its own: rectangles that touch
// at 96 dpi still touch, and the size is within a pixel of the size times the factor.
Rect scaledRect(const Rect& rect, double factor);

struct WindowFit final {
  double factor = 1.0;
  Rect frame;  // the window's place and size, in the work area's coordinates
  friend bool operator==(const WindowFit&, const WindowFit&) = default;
};

// The window of this 96-dpi size at the wanted factor (the screen's dpi / 96) in a
// work area: the factor lowered just enough for the whole window to fit when the
// wanted size does not (the same factor for both directions), and the window centred
// (an odd pixel left over goes to the right and bottom). An empty work area keeps the
// wanted factor and puts the window at its top left.
WindowFit fitWindow(Size window, double wanted, const Rect& workArea);

}  // namespace larkbox
