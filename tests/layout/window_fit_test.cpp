// How the window stands on a screen: its factor (the screen's scaling, lowered only as
// far as the work area needs) and its place, centred in the work area; the lengths and
// rectangles of the layout at a factor. Both windows place themselves with these.
#include <gtest/gtest.h>

#include <string>

#include "layout/window_fit.h"

namespace larkbox {
namespace {

constexpr Size kWindow{621, 742};

TEST(WindowFit, ScaledLengthsAndRectangles) {
  struct Row {
    std::string what;
    Rect rect;
    double factor;
    Rect scaled;
  };
  const Row rows[] = {
      {"the window at 150 %", {0, 0, 621, 742}, 1.5, {0, 0, 932, 1113}},
      {"the window at 200 %", {0, 0, 621, 742}, 2.0, {0, 0, 1242, 1484}},
      {"the name box at 150 %", {8, 32, 472, 72}, 1.5, {12, 48, 708, 108}},
      {"the squad button at 125 %", {128, 128, 104, 32}, 1.25, {160, 160, 130, 40}},
      // Each edge rounds on its own: a half pixel goes away from zero.
      {"odd edges", {1, 1, 1, 1}, 1.5, {2, 2, 1, 1}},
      {"at 100 % nothing moves", {578, 0, 44, 35}, 1.0, {578, 0, 44, 35}},
      {"below 100 %", {496, 40, 120, 120}, 0.5, {248, 20, 60, 60}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(scaledRect(row.rect, row.factor), row.scaled);
  }
  // Rectangles that touch at 96 dpi still touch, whatever the factor.
  for (const double factor : {1.25, 1.5, 1.75, 0.981}) {
    SCOPED_TRACE(factor);
    const Rect left = scaledRect({0, 0, 3, 1}, factor);
    const Rect right = scaledRect({3, 0, 3, 1}, factor);
    EXPECT_EQ(left.left + left.width, right.left);
  }
  EXPECT_EQ(scaledLength(12, 1.5), 18);
  EXPECT_EQ(scaledLength(20, 1.75), 35);
}

TEST(WindowFit, TheWindowFitsTheWorkAreaCentred) {
  struct Row {
    std::string what;
    double wanted;
    Rect workArea;
    Size size;
    int left;
    int top;
  };
  const Row rows[] = {
      {"100 % on 2560 x 1600", 1.0, {0, 0, 2560, 1600}, {621, 742}, 969, 429},
      {"150 % on 2560 x 1600", 1.5, {0, 0, 2560, 1600}, {932, 1113}, 814, 243},
      {"200 % on 2560 x 1600", 2.0, {0, 0, 2560, 1600}, {1242, 1484}, 659, 58},
      {"a 1366 x 768 work area", 1.0, {0, 0, 1366, 768}, {621, 742}, 372, 13},
      {"1366 x 768 above a 40-pixel task bar", 1.0, {0, 0, 1366, 728}, {609, 728}, 378, 0},
      {"150 % on 1920 x 1080", 1.5, {0, 0, 1920, 1080}, {904, 1080}, 508, 0},
      {"150 % on 1920 x 1080 above a task bar", 1.5, {0, 0, 1920, 1040}, {870, 1040}, 525, 0},
      {"a task bar on the left", 1.0, {48, 0, 1872, 1080}, {621, 742}, 673, 169},
      {"a monitor left of the primary one", 1.0, {-1920, 0, 1920, 1040}, {621, 742}, -1271, 149},
      {"too narrow: the width decides", 1.0, {0, 0, 600, 1000}, {600, 717}, 0, 141},
      {"no work area known", 1.5, {0, 0, 0, 0}, {932, 1113}, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const WindowFit fit = fitWindow(kWindow, row.wanted, row.workArea);
    EXPECT_EQ(fit.frame, (Rect{row.left, row.top, row.size.width, row.size.height}));
    // One factor for everything: the window's own size is the layout's at that factor.
    EXPECT_EQ(scaledLength(kWindow.width, fit.factor), row.size.width);
    EXPECT_EQ(scaledLength(kWindow.height, fit.factor), row.size.height);
    EXPECT_LE(fit.factor, row.wanted);
    if (row.workArea.width > 0) {
      EXPECT_GE(fit.frame.left, row.workArea.left);
      EXPECT_GE(fit.frame.top, row.workArea.top);
      EXPECT_LE(fit.frame.left + fit.frame.width, row.workArea.left + row.workArea.width);
      EXPECT_LE(fit.frame.top + fit.frame.height, row.workArea.top + row.workArea.height);
    }
  }
  // Where the wanted size fits, the factor is the wanted one exactly.
  EXPECT_EQ(fitWindow(kWindow, 1.5, {0, 0, 932, 1113}).factor, 1.5);
}

}  // namespace
}  // namespace larkbox
