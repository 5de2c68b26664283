// The Windows window at a player's scaling, under Wine: tests/win/dpi_test.sh runs this
// program once for each case, on a virtual screen of the case's size with the prefix at
// the case's dpi, and tells it the dpi (LARKBOX_EXPECTED_DPI) and the window size the
// case must give (LARKBOX_EXPECTED_WINDOW, "932x1113"). Everything else follows from
// the layout table at the window's factor: every control's rectangle, the font sizes,
// the pictures drawn at their boxes' size, clicks at scaled places, the title area and
// the skin's buttons, the place in the work area, and a move to a monitor of another
// dpi (WM_DPICHANGED).
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "layout/layout.h"
#include "layout/window_fit.h"
#include "tests/win/window_test_support.h"
#include "win/display_scale.h"
#include "win/fonts.h"
#include "win/gdiplus_session.h"
#include "win/main_window.h"

namespace larkbox::win {
namespace {

using testing::clickAt;
using testing::pumpPending;
using testing::pumpUntil;

// The case this run is for, from the script.
struct Case final {
  unsigned dpi = kLayoutDpi;
  Size window{621, 742};
};

Case theCase() {
  Case given;
  if (const char* dpi = std::getenv("LARKBOX_EXPECTED_DPI")) given.dpi = std::stoul(dpi);
  if (const char* window = std::getenv("LARKBOX_EXPECTED_WINDOW"))
    std::sscanf(window, "%dx%d", &given.window.width, &given.window.height);
  return given;
}

// A control's rectangle in the window at 96 dpi, from the table.
Rect layoutArea(ControlId id) {
  const ControlRow& row = layoutRow(id);
  Rect area = row.rect;
  if (row.parent) {
    const Rect parent = layoutArea(*row.parent);
    area.left += parent.left;
    area.top += parent.top;
  }
  return area;
}

// A point of the layout at 96 dpi, where it lies in the window at this factor.
POINT at(double factor, double x, double y) {
  return {static_cast<LONG>(std::lround(x * factor)), static_cast<LONG>(std::lround(y * factor))};
}

POINT centreAt(double factor, ControlId id) {
  const Rect area = layoutArea(id);
  return at(factor, area.left + area.width / 2.0, area.top + area.height / 2.0);
}

std::string describe(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
         std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

class DpiWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gdiplus_.started());
    window_ = std::make_unique<MainWindow>("weibo.example/larkbox");
    window_->show();
    pumpPending();
  }

  HWND handle() const { return window_->handle(); }
  double factor() const { return window_->scale(); }

  // Every control at the window's factor, as the table gives it, within a pixel.
  void expectTheTableAtTheFactor() {
    const double f = factor();
    for (const ControlRow& row : layoutTable()) {
      SCOPED_TRACE(std::string(row.name));
      const ControlView view = window_->view(row.id);
      const RECT& shown = view.inParent;
      SCOPED_TRACE(describe(shown));
      EXPECT_LE(std::abs(shown.left - row.rect.left * f), 1.0);
      EXPECT_LE(std::abs(shown.top - row.rect.top * f), 1.0);
      EXPECT_LE(std::abs((shown.right - shown.left) - row.rect.width * f), 1.0);
      EXPECT_LE(std::abs((shown.bottom - shown.top) - row.rect.height * f), 1.0);
      if (row.face != Face::None) {
        EXPECT_EQ(view.font.lfHeight, -scaledLength(row.pixelSize, f));
      }
    }
  }

  const GdiplusSession gdiplus_;  // before the window, whose pictures need it
  std::unique_ptr<MainWindow> window_;
  const Case case_ = theCase();
};

TEST_F(DpiWindowTest, TheScreenIsTheCases) {
  EXPECT_EQ(windowDpi(handle()), case_.dpi);
  HDC dc = GetDC(handle());
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), static_cast<int>(case_.dpi));
  ReleaseDC(handle(), dc);
}

TEST_F(DpiWindowTest, TheWindowIsScaledAndCentredInTheWorkArea) {
  RECT outer{};
  GetWindowRect(handle(), &outer);
  EXPECT_EQ(outer.right - outer.left, case_.window.width);
  EXPECT_EQ(outer.bottom - outer.top, case_.window.height);
  RECT client{};
  GetClientRect(handle(), &client);
  EXPECT_EQ(client.right, case_.window.width);
  EXPECT_EQ(client.bottom, case_.window.height);
  // One factor: the dpi's, lowered only where the work area needs it.
  EXPECT_LE(factor(), case_.dpi / 96.0);
  EXPECT_EQ(scaledLength(windowLayout().width, factor()), case_.window.width);
  EXPECT_EQ(scaledLength(windowLayout().height, factor()), case_.window.height);
  // The whole window lies in the work area, centred.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(handle(), MONITOR_DEFAULTTONULL), &monitor));
  const RECT& work = monitor.rcWork;
  SCOPED_TRACE("work area " + describe(work) + ", window " + describe(outer));
  EXPECT_GE(outer.left, work.left);
  EXPECT_GE(outer.top, work.top);
  EXPECT_LE(outer.right, work.right);
  EXPECT_LE(outer.bottom, work.bottom);
  EXPECT_LE(std::abs((outer.left - work.left) - (work.right - outer.right)), 1);
  EXPECT_LE(std::abs((outer.top - work.top) - (work.bottom - outer.bottom)), 1);
}

TEST_F(DpiWindowTest, EveryControlIsTheTablesRectangleTimesTheFactor) {
  expectTheTableAtTheFactor();
}

// The faces' own heights grow with the sizes asked for: the text is drawn at the
// screen's resolution, not enlarged.
TEST_F(DpiWindowTest, FontHeightsScale) {
  HDC dc = GetDC(handle());
  FontSet layoutFonts;
  const auto heightOf = [dc](HFONT font) {
    const HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    return metrics.tmHeight;
  };
  for (const ControlId id : {ControlId::NameBox, ControlId::Rounds, ControlId::RoundsCaption,
                             ControlId::Preset1Install}) {
    const ControlRow& row = layoutRow(id);
    SCOPED_TRACE(std::string(row.name));
    const LOGFONTW font = window_->view(id).font;
    HFONT shown = CreateFontIndirectW(&font);
    const LONG atLayout = heightOf(layoutFonts.font(row.face, row.pixelSize, row.weight));
    EXPECT_NEAR(heightOf(shown), atLayout * factor(), 1.5 * factor());
    DeleteObject(shown);
  }
  ReleaseDC(handle(), dc);
}

TEST_F(DpiWindowTest, PicturesAreDrawnAtTheirBoxesSize) {
  for (const ControlRow& row : layoutTable()) {
    if (row.picture == Picture::None) continue;
    SCOPED_TRACE(std::string(row.name));
    const ControlView view = window_->view(row.id);
    EXPECT_EQ(view.shownPictureSize,
              (Size{view.area.right - view.area.left, view.area.bottom - view.area.top}));
    EXPECT_GT(view.pictureSize.width, 0);
  }
  // The background covers the whole window at its size.
  EXPECT_GE(window_->heldPictureBytes(),
            static_cast<std::size_t>(case_.window.width) * case_.window.height * 4);
}

// Clicks at the places the table gives, times the factor: a page plate, the squad
// button's own rectangle over its plate (its corners inside, the plate's rim outside),
// and 按钮EX1 on the presets page.
TEST_F(DpiWindowTest, ClicksAtScaledPlacesReachTheirControls) {
  const double f = factor();
  int overview = 0;
  int squad = 0;
  int plate = 0;
  int install = 0;
  window_->onClick(ControlId::OverviewButton, [&] { ++overview; });
  window_->onClick(ControlId::SquadButton, [&] { ++squad; });
  window_->onClick(ControlId::SquadPlate, [&] { ++plate; });
  window_->onClick(ControlId::Preset1Install, [&] { ++install; });

  clickAt(handle(), centreAt(f, ControlId::OverviewButton));
  EXPECT_TRUE(pumpUntil([&] { return overview == 1; }));

  const Rect inner = layoutArea(ControlId::SquadButton);  // 128, 128, 104 x 32
  const Rect right = scaledRect(inner, f);
  clickAt(handle(), {right.left, right.top});
  clickAt(handle(), {right.left + right.width - 1, right.top + right.height - 1});
  EXPECT_TRUE(pumpUntil([&] { return squad == 2; }));
  clickAt(handle(), {right.left - 2, right.top - 2});
  clickAt(handle(), {right.left + right.width + 1, right.top + right.height + 1});
  EXPECT_TRUE(pumpUntil([&] { return plate == 2; }));
  EXPECT_EQ(squad, 2);

  window_->setCurrentPage(ControlId::Pages, 2);
  pumpPending();
  clickAt(handle(), centreAt(f, ControlId::Preset1Install));
  EXPECT_TRUE(pumpUntil([&] { return install == 1; }));
}

TEST_F(DpiWindowTest, TheTitleAreaAndTheSkinsButtonsAreScaled) {
  const double f = factor();
  for (const testing::TitleAreaPoint& point : testing::kTitleAreaPoints) {
    SCOPED_TRACE(point.what);
    EXPECT_EQ(testing::hitTestAt(handle(), f, point.layoutPixel), point.expected);
  }
  int asked = 0;
  window_->onCloseRequest([&] { ++asked; });
  clickAt(handle(), testing::pixelAt(f, 561, 16));
  EXPECT_TRUE(pumpUntil([&] { return asked == 1; }));
}

// Moved to a monitor of another dpi: the window goes where Windows suggests, at the
// size Windows suggests (its size at the old dpi, in proportion), within a pixel, and
// lays itself out again at the factor for the new dpi; clicks follow.
TEST_F(DpiWindowTest, AnotherMonitorsDpiLaysTheWindowOutAgain) {
  const double atStart = factor();
  unsigned dpi = case_.dpi;
  for (const unsigned next : {case_.dpi == 96 ? 144U : 96U, 120U, case_.dpi}) {
    SCOPED_TRACE(next);
    RECT outer{};
    GetWindowRect(handle(), &outer);
    // As Windows suggests it: the window's size in proportion to the dpi.
    const RECT suggested{10, 20, 10 + MulDiv(outer.right - outer.left, next, dpi),
                         20 + MulDiv(outer.bottom - outer.top, next, dpi)};
    SendMessageW(handle(), WM_DPICHANGED, MAKEWPARAM(next, next),
                 reinterpret_cast<LPARAM>(&suggested));
    pumpPending();
    dpi = next;
    EXPECT_NEAR(factor(), atStart * next / case_.dpi, 1e-9);
    GetWindowRect(handle(), &outer);
    SCOPED_TRACE("suggested " + describe(suggested) + ", taken " + describe(outer));
    EXPECT_EQ(outer.left, suggested.left);
    EXPECT_EQ(outer.top, suggested.top);
    EXPECT_LE(std::abs(outer.right - suggested.right), 1);
    EXPECT_LE(std::abs(outer.bottom - suggested.bottom), 1);
    expectTheTableAtTheFactor();
    int about = 0;
    window_->onClick(ControlId::AboutButton, [&] { ++about; });
    clickAt(handle(), centreAt(factor(), ControlId::AboutButton));
    EXPECT_TRUE(pumpUntil([&] { return about == 1; }));
  }
}

}  // namespace
}  // namespace larkbox::win
