// The texts the window shows at start, for the baselines of the start-up benches on
// both platforms: every caption of the layout table that is visible at start, on the
// window itself or on the start page, with its face and place in the window. (The
// title is drawn by each baseline from WindowLayout, as the windows draw it.)
#pragma once

#include <vector>

#include "layout/layout.h"

namespace larkbox::bench {

struct StartText final {
  const ControlRow* row;
  Rect place;  // in the window, the page's origin added
};

inline std::vector<StartText> startTexts() {
  const WindowLayout& layout = windowLayout();
  const Rect& pages = layoutRow(ControlId::Pages).rect;
  std::vector<StartText> texts;
  for (const ControlRow& row : layoutTable()) {
    if (row.caption.empty() || row.face == Face::None || !row.visibleAtStart) continue;
    Rect place = row.rect;
    if (row.parent && *row.parent == ControlId::Pages) {
      if (row.page != layout.startPage) continue;
      place.left += pages.left;
      place.top += pages.top;
    } else if (row.parent) {
      continue;  // inside a group box, on a page not shown at start
    }
    texts.push_back({&row, place});
  }
  return texts;
}

}  // namespace larkbox::bench
