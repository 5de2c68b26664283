// The real Windows window under Wine, on the test run's virtual display: it shows
// exactly the layout table (not a copy of it), page switching, the control operations
// the handlers use, clicks through the system's input, the message boxes and the
// secret dialog answered as a user would, the title area, the busy cursor, the fonts
// and the painted scene.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "layout/layout.h"
#include "tests/win/window_test_support.h"
#include "text/gbk.h"
#include "win/fonts.h"
#include "win/gdiplus_session.h"
#include "win/main_window.h"
#include "win/message_boxes.h"
#include "win/pictures.h"
#include "win/resource_ids.h"
#include "win/wide_text.h"

namespace larkbox::win {
namespace {

using namespace testing;  // the window tests' own helpers

const Text kMicroblog = "weibo.example/larkbox";

// The page a row lands on by the table: its own, or its group's.
int tablePage(const ControlRow& row) {
  if (!row.parent) return 0;
  if (*row.parent == ControlId::Pages) return row.page;
  return tablePage(layoutRow(*row.parent));
}

RECT asRect(const Rect& rect) {
  return {rect.left, rect.top, rect.left + rect.width, rect.top + rect.height};
}

POINT centreOf(const RECT& rect) {
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

bool sameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

std::string describe(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
         std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

Bytes embedded(int resource) { return Bytes(std::string(embeddedPicture(resource))); }

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<MainWindow>(kMicroblog);
    window_->show();
    pumpPending();
  }

  HWND handle() const { return window_->handle(); }
  POINT centre(ControlId id) const { return centreOf(window_->view(id).area); }
  void click(ControlId id) { clickAt(handle(), centre(id)); }

  std::unique_ptr<MainWindow> window_;
};

// ---- The window shows exactly the table -------------------------------------------

TEST_F(WindowTest, EveryRowIsShownAsTheTableSays) {
  const std::string microblog = gbkToUtf8(kMicroblog);
  for (const ControlRow& row : layoutTable()) {
    SCOPED_TRACE(std::string(row.name));
    const ControlView view = window_->view(row.id);
    EXPECT_EQ(view.kind, row.kind);
    EXPECT_EQ(view.parent, row.parent);
    EXPECT_EQ(view.page, tablePage(row));
    EXPECT_TRUE(sameRect(view.inParent, asRect(row.rect))) << describe(view.inParent);
    if (row.kind == ControlKind::NonVisual) {
      EXPECT_FALSE(view.visibleFlag);
      EXPECT_FALSE(view.shown);
      continue;
    }
    if (row.kind == ControlKind::Label || row.kind == ControlKind::Button ||
        row.kind == ControlKind::GroupBox || row.kind == ControlKind::EditBox) {
      EXPECT_EQ(utf8FromWide(view.caption), startCaption(row, microblog));
    }
    EXPECT_EQ(view.visibleFlag, row.visibleAtStart);
    EXPECT_EQ(window_->visible(row.id), row.visibleAtStart);
    const int page = tablePage(row);
    EXPECT_EQ(view.shown, row.visibleAtStart && (page == 0 || page == windowLayout().startPage));
    if (row.face != Face::None) {
      EXPECT_EQ(std::wstring(view.font.lfFaceName), faceName(row.face));
      EXPECT_EQ(view.font.lfHeight, -row.pixelSize);
      EXPECT_EQ(view.font.lfWeight, row.weight == Weight::Bold ? FW_BOLD : FW_NORMAL);
      EXPECT_EQ(view.colour, RGB(row.colour.red, row.colour.green, row.colour.blue));
    }
    // The edit box and the buttons are real controls of the system, made when first
    // shown (TheSystemsControlsAreMadeWhenFirstShown).
    const bool real = row.kind == ControlKind::EditBox || row.kind == ControlKind::Button;
    EXPECT_EQ(view.handle != nullptr, real && view.shown);
  }
}

// The edit box and the buttons are real controls of the system, children of the
// window, each made the first time it is shown: the buttons of the tools page when the
// page is first opened. Once made, they stay, hidden with their page.
TEST_F(WindowTest, TheSystemsControlsAreMadeWhenFirstShown) {
  const ControlId buttons[] = {ControlId::Preset1Install, ControlId::Preset2Install,
                               ControlId::PresetRestore};
  const auto expectMade = [this](ControlId id) {
    const ControlView view = window_->view(id);
    ASSERT_NE(view.handle, nullptr);
    EXPECT_EQ(GetParent(view.handle), handle());
    EXPECT_EQ(testing::classOf(view.handle),
              view.kind == ControlKind::EditBox ? L"Edit" : L"Button");
    EXPECT_EQ(testing::textOf(view.handle), view.caption);
    EXPECT_EQ(view.font.lfHeight, -layoutRow(id).pixelSize);
  };
  expectMade(ControlId::NameBox);
  for (const ControlId id : buttons) EXPECT_EQ(window_->view(id).handle, nullptr);
  // A button hidden when its page opens is not made until it is shown.
  window_->setVisible(ControlId::PresetRestore, false);
  window_->setCurrentPage(ControlId::Pages, 2);
  EXPECT_EQ(window_->view(ControlId::PresetRestore).handle, nullptr);
  window_->setVisible(ControlId::PresetRestore, true);
  for (const ControlId id : buttons) {
    SCOPED_TRACE(std::string(layoutRow(id).name));
    expectMade(id);
    EXPECT_TRUE(window_->view(id).shown);
    EXPECT_TRUE(sameRect(window_->view(id).inParent, asRect(layoutRow(id).rect)));
  }
  window_->setCurrentPage(ControlId::Pages, 1);
  for (const ControlId id : buttons) {
    EXPECT_NE(window_->view(id).handle, nullptr);
    EXPECT_FALSE(window_->view(id).shown);
  }
}

TEST_F(WindowTest, NoChildWindowBeyondTheTable) {
  // Every control made: the tools page opened once.
  window_->setCurrentPage(ControlId::Pages, 2);
  window_->setCurrentPage(ControlId::Pages, 1);
  std::vector<HWND> expected;
  for (const ControlRow& row : layoutTable()) {
    if (HWND child = window_->view(row.id).handle) expected.push_back(child);
  }
  std::vector<HWND> found;
  EnumChildWindows(
      handle(),
      [](HWND child, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
  EXPECT_EQ(found.size(), 4U);  // the name box, the two install buttons, 还原
}

// A few rows read back as the layout describes them, so that a slip in the table itself
// shows too.
TEST_F(WindowTest, ReferenceRows) {
  EXPECT_TRUE(sameRect(window_->view(ControlId::SquadButton).area, RECT{128, 128, 232, 160}));
  const ControlView rounds = window_->view(ControlId::Rounds);
  EXPECT_EQ(rounds.page, 1);
  EXPECT_TRUE(sameRect(rounds.area, RECT{48, 224, 136, 264}));  // page 1 of Tab at 0, 176
  const ControlView name = window_->view(ControlId::NameBox);
  EXPECT_EQ(name.font.lfHeight, -20);
  EXPECT_EQ(name.font.lfWeight, FW_BOLD);
  EXPECT_EQ(name.colour, RGB(0xFF, 0x50, 0x80));
  EXPECT_EQ(gbkToUtf8(window_->caption(ControlId::ProfileLink)), "By:qelbrunix   点击加我steam");
  EXPECT_EQ(gbkToUtf8(window_->caption(ControlId::MicroblogLine)),
            "Weibo:weibo.example/larkbox 谢谢关注");
  EXPECT_EQ(window_->view(ControlId::SquadGroup).caption, L"组排");
  // 按钮EX1 on page 2, in group 分组框EX3 at 8, 16: window 192 + ... as Windows reports it.
  EXPECT_TRUE(sameRect(window_->view(ControlId::Preset1Install).area, RECT{192, 408, 256, 432}));
  EXPECT_EQ(window_->currentPage(ControlId::Pages), 3);
}

TEST_F(WindowTest, TheWindowItself) {
  EXPECT_EQ(testing::textOf(handle()), L"云雀盒~v1.0");
  RECT outer{};
  GetWindowRect(handle(), &outer);
  EXPECT_EQ(outer.right - outer.left, 621);
  EXPECT_EQ(outer.bottom - outer.top, 742);
  RECT client{};
  GetClientRect(handle(), &client);
  EXPECT_TRUE(sameRect(client, RECT{0, 0, 621, 742}));  // frameless
  // Centred in the work area of its monitor (the whole virtual screen here).
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(handle(), MONITOR_DEFAULTTONULL), &monitor));
  const RECT& work = monitor.rcWork;
  EXPECT_EQ(outer.left - work.left, work.right - outer.right - (work.right - work.left - 621) % 2);
  EXPECT_EQ(outer.top - work.top, work.bottom - outer.bottom - (work.bottom - work.top - 742) % 2);
  EXPECT_DOUBLE_EQ(window_->scale(), 1.0);
  const LONG_PTR style = GetWindowLongPtrW(handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & WS_CAPTION);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_TRUE(GetWindowLongPtrW(handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
  // Painted through a back buffer: the class has no ground of its own to erase with,
  // and erasing is left to the paint.
  EXPECT_EQ(GetClassLongPtrW(handle(), GCLP_HBRBACKGROUND), 0);
  HDC dc = GetDC(handle());
  EXPECT_NE(SendMessageW(handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
  ReleaseDC(handle(), dc);
}

TEST_F(WindowTest, TheTitleAreaDragsTheWindowOutsideControls) {
  for (const testing::TitleAreaPoint& point : testing::kTitleAreaPoints) {
    SCOPED_TRACE(point.what);
    EXPECT_EQ(testing::hitTestAt(handle(), 1.0, point.layoutPixel), point.expected);
  }
}

// ---- Control operations -----------------------------------------------------------

TEST_F(WindowTest, CurrentPageShowsExactlyThatPage) {
  struct Row {
    int page;
    int shown;
  };
  const Row rows[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0, 4}, {5, 4}, {-1, 4}, {2, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.page);
    window_->setCurrentPage(ControlId::Pages, row.page);
    EXPECT_EQ(window_->currentPage(ControlId::Pages), row.shown);
    for (const ControlRow& control : layoutTable()) {
      if (control.kind == ControlKind::NonVisual) continue;
      SCOPED_TRACE(std::string(control.name));
      const int onPage = tablePage(control);
      const bool expected = onPage == 0 ? control.visibleAtStart : onPage == row.shown;
      EXPECT_EQ(window_->view(control.id).shown, expected);
    }
  }
  // Another control has no page, and is not switched.
  window_->setCurrentPage(ControlId::NameBox, 1);
  EXPECT_EQ(window_->currentPage(ControlId::Pages), 2);
  EXPECT_EQ(window_->currentPage(ControlId::NameBox), 0);
}

TEST_F(WindowTest, CaptionsRoundTrip) {
  struct Row {
    ControlId control;
    std::string caption;
    std::string readBack;
  };
  const Row rows[] = {
      {ControlId::Rounds, "1234", "1234"},
      {ControlId::Updated, "2018年1月1日", "2018年1月1日"},
      {ControlId::SquadHint, "甲\r\n乙", "甲\r\n乙"},  // line breaks kept as given
      {ControlId::SquadKda, "", ""},
      {ControlId::NameBox, "x", ""},  // not a label
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption);
    window_->setCaption(row.control, utf8ToGbk(row.caption));
    EXPECT_EQ(gbkToUtf8(window_->caption(row.control)), row.readBack);
  }
  EXPECT_EQ(window_->view(ControlId::SquadHint).caption, L"甲\r\n乙");
}

TEST_F(WindowTest, ContentRoundTrip) {
  const HWND box = window_->view(ControlId::NameBox).handle;
  EXPECT_EQ(window_->content(ControlId::NameBox), utf8ToGbk("请输入游戏ID点击头像查询..."));
  window_->setContent(ControlId::NameBox, utf8ToGbk("玩家_Player1"));
  EXPECT_EQ(gbkToUtf8(window_->content(ControlId::NameBox)), "玩家_Player1");
  EXPECT_EQ(testing::textOf(box), L"玩家_Player1");
  // Characters GBK cannot hold come back as "?".
  SetWindowTextW(box, L"a\U0001F600b");
  EXPECT_EQ(window_->content(ControlId::NameBox), Text("a?b"));
  EXPECT_EQ(window_->content(ControlId::RoundsCaption), Text());
}

// The name box as every edit box of Common Controls 6 (it is user32's, which does not
// know the key): Ctrl+A selects the whole name, and types nothing; Enter starts what
// the avatar's click starts and types nothing.
TEST_F(WindowTest, TheNameBoxKeys) {
  const HWND box = window_->view(ControlId::NameBox).handle;
  window_->setContent(ControlId::NameBox, utf8ToGbk("玩家_Player1"));
  testing::focusOn(handle(), box);
  ASSERT_EQ(GetFocus(), box);
  SendMessageW(box, EM_SETSEL, 3, 3);
  testing::pressKeys({VK_CONTROL, 'A'});
  DWORD start = 1;
  DWORD end = 0;
  SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0U);
  EXPECT_EQ(end, 10U);
  EXPECT_EQ(gbkToUtf8(window_->content(ControlId::NameBox)), "玩家_Player1");

  int lookUps = 0;
  int nameBoxClicks = 0;
  window_->onClick(ControlId::Avatar, [&] { ++lookUps; });
  window_->onClick(ControlId::NameBox, [&] { ++nameBoxClicks; });
  SendMessageW(box, EM_SETSEL, 10, 10);
  testing::pressKeys({VK_RETURN});
  EXPECT_TRUE(pumpUntil([&] { return lookUps == 1; }));
  testing::pressKeys({VK_CONTROL, VK_RETURN});
  EXPECT_TRUE(pumpUntil([&] { return lookUps == 2; }));
  EXPECT_EQ(gbkToUtf8(window_->content(ControlId::NameBox)), "玩家_Player1");
  EXPECT_EQ(nameBoxClicks, 0);
  // The avatar's binding at that moment: none, nothing runs.
  window_->onClick(ControlId::Avatar, nullptr);
  testing::pressKeys({VK_RETURN});
  EXPECT_EQ(lookUps, 2);
}

TEST_F(WindowTest, Visibility) {
  EXPECT_FALSE(window_->visible(ControlId::AvatarLink));
  EXPECT_FALSE(window_->view(ControlId::AvatarLink).shown);
  window_->setVisible(ControlId::AvatarLink, true);
  EXPECT_TRUE(window_->visible(ControlId::AvatarLink));
  EXPECT_TRUE(window_->view(ControlId::AvatarLink).shown);
  // No form: ignored.
  window_->setVisible(ControlId::Archive, true);
  EXPECT_FALSE(window_->visible(ControlId::Archive));
  // A hidden button's real control is hidden too.
  window_->setCurrentPage(ControlId::Pages, 2);
  window_->setVisible(ControlId::PresetRestore, false);
  EXPECT_FALSE(window_->view(ControlId::PresetRestore).shown);
  EXPECT_FALSE(IsWindowVisible(window_->view(ControlId::PresetRestore).handle));
}

TEST_F(WindowTest, TheLayoutsPicturesAtStart) {
  struct Row {
    ControlId control;
    Size size;
  };
  const Row rows[] = {
      {ControlId::PowerSwitch, {82, 64}},  {ControlId::OverviewButton, {339, 100}},
      {ControlId::SquadPlate, {340, 100}}, {ControlId::ToolsButton, {339, 102}},
      {ControlId::AboutButton, {339, 98}}, {ControlId::Avatar, {0, 0}},  // empty until loaded
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(layoutRow(row.control).name));
    const ControlView view = window_->view(row.control);
    EXPECT_EQ(view.pictureSize, row.size);
    // Drawn once at the size of its box, from the file.
    const Size box{view.area.right - view.area.left, view.area.bottom - view.area.top};
    EXPECT_EQ(view.shownPictureSize, row.size == Size{} ? Size{} : box);
  }
}

TEST_F(WindowTest, PicturesFromBytes) {
  const Bytes png = embedded(LARKBOX_PICTURE_POWER_SWITCH);
  const Bytes jpeg = embedded(LARKBOX_PICTURE_BACKGROUND);
  ASSERT_FALSE(png.empty());
  ASSERT_FALSE(jpeg.empty());
  struct Row {
    const char* what;
    Bytes bytes;
    Size shown;
  };
  const Row rows[] = {
      {"PNG", png, {82, 64}},
      {"JPEG", jpeg, {1920, 927}},
      {"empty", Bytes(), {0, 0}},
      {"not an image", Bytes(std::string("<html>404</html>")), {0, 0}},
      {"cut-off PNG", Bytes(png.str().substr(0, 30)), {0, 0}},
      {"zero bytes", Bytes(std::string(100, '\0')), {0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    window_->setPicture(ControlId::Avatar, row.bytes);
    EXPECT_EQ(window_->view(ControlId::Avatar).pictureSize, row.shown);
    UpdateWindow(handle());  // painting an empty box must not fail either
    // The next valid picture replaces whatever is shown.
    window_->setPicture(ControlId::Avatar, png);
    EXPECT_EQ(window_->view(ControlId::Avatar).pictureSize, (Size{82, 64}));
  }
  // A picture for a control that is not a picture box is ignored.
  window_->setPicture(ControlId::RoundsCaption, png);
  EXPECT_EQ(window_->view(ControlId::RoundsCaption).pictureSize, (Size{0, 0}));
}

// ---- Clicks -----------------------------------------------------------------------

TEST_F(WindowTest, AClickRunsTheHandlerBoundAtThatMoment) {
  const ControlId controls[] = {ControlId::FeedbackLink, ControlId::Avatar, ControlId::NameBox,
                                ControlId::SquadButton, ControlId::Rounds};
  window_->setCurrentPage(ControlId::Pages, 1);
  for (const ControlId control : controls) {
    SCOPED_TRACE(std::string(layoutRow(control).name));
    int first = 0;
    int second = 0;
    window_->onClick(control, [&] { ++first; });
    click(control);
    EXPECT_TRUE(pumpUntil([&] { return first == 1; }));
    // A later binding replaces the earlier one.
    window_->onClick(control, [&] { ++second; });
    click(control);
    EXPECT_TRUE(pumpUntil([&] { return second == 1; }));
    EXPECT_EQ(first, 1);
    // An empty handler unbinds.
    window_->onClick(control, nullptr);
    click(control);
    EXPECT_EQ(first + second, 2);
  }
}

TEST_F(WindowTest, PushButtons) {
  int clicks = 0;
  window_->setCurrentPage(ControlId::Pages, 2);
  pumpPending();
  window_->onClick(ControlId::Preset1Install, nullptr);
  window_->onClick(ControlId::Preset2Install, [&] { ++clicks; });
  click(ControlId::Preset2Install);
  EXPECT_TRUE(pumpUntil([&] { return clicks == 1; }));
  click(ControlId::Preset1Install);
  EXPECT_EQ(clicks, 1);
  // The keyboard presses a focused button too.
  const HWND button = window_->view(ControlId::Preset2Install).handle;
  SendMessageW(button, BM_CLICK, 0, 0);
  EXPECT_TRUE(pumpUntil([&] { return clicks == 2; }));
  // A quick pair of clicks is two clicks (Windows reports the second as a double click).
  click(ControlId::Preset2Install);
  click(ControlId::Preset2Install);
  EXPECT_TRUE(pumpUntil([&] { return clicks == 4; }));
}

TEST_F(WindowTest, TheSquadButtonTakesItsClicksAndThePlatesRimDoesNothing) {
  int squad = 0;
  int plate = 0;
  window_->onClick(ControlId::SquadButton, [&] { ++squad; });
  window_->onClick(ControlId::SquadPlate, [&] { ++plate; });
  // Window area of the label: x 128 to 231, y 128 to 159.
  clickAt(handle(), {124, 124});  // the plate's rim, outside the label
  clickAt(handle(), {235, 163});
  EXPECT_TRUE(pumpUntil([&] { return plate == 2; }));
  EXPECT_EQ(squad, 0);
  clickAt(handle(), {128, 128});
  clickAt(handle(), {231, 159});
  EXPECT_TRUE(pumpUntil([&] { return squad == 2; }));
  EXPECT_EQ(plate, 2);
}

TEST_F(WindowTest, PressAndReleaseMustBothBeInside) {
  int clicks = 0;
  window_->onClick(ControlId::FeedbackLink, [&] { ++clicks; });
  testing::moveTo(handle(), centre(ControlId::FeedbackLink));
  testing::sendMouse(MOUSEEVENTF_LEFTDOWN);
  pumpPending();
  testing::moveTo(handle(), {300, 300});
  testing::sendMouse(MOUSEEVENTF_LEFTUP);
  pumpPending();
  testing::moveTo(handle(), centre(ControlId::FeedbackLink));
  testing::sendMouse(MOUSEEVENTF_RIGHTDOWN);
  testing::sendMouse(MOUSEEVENTF_RIGHTUP);
  pumpPending();
  EXPECT_EQ(clicks, 0);
  // A whole click still counts afterwards.
  click(ControlId::FeedbackLink);
  EXPECT_TRUE(pumpUntil([&] { return clicks == 1; }));
}

// ---- Events, closing, posted calls ------------------------------------------------

TEST(WindowEvents, TheCreatedEventRunsOnceBeforeTheWindowIsShown) {
  MainWindow window(kMicroblog);
  int created = 0;
  bool visibleThen = true;
  window.onCreated([&] {
    ++created;
    visibleThen = IsWindowVisible(window.handle()) != FALSE;
  });
  window.raiseCreated();
  EXPECT_EQ(created, 1);
  EXPECT_FALSE(visibleThen);
}

TEST(WindowEvents, TheAboutPageNamesTheMicroblog) {
  MainWindow window(utf8ToGbk("微博.example/云雀"));
  EXPECT_EQ(gbkToUtf8(window.caption(ControlId::MicroblogLine)),
            "Weibo:微博.example/云雀 谢谢关注");
}

TEST_F(WindowTest, ACloseRequestRunsItsHandlerAndDestroyLaterEndsTheWindow) {
  int asked = 0;
  bool handlerFinished = false;
  window_->onCloseRequest([&] { ++asked; });
  PostMessageW(handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(pumpUntil([&] { return asked == 1; }));
  EXPECT_TRUE(IsWindow(handle()));
  // A handler that destroys the window runs to its end first.
  window_->onClick(ControlId::FeedbackLink, [&] {
    window_->destroyLater();
    handlerFinished = IsWindow(handle()) != FALSE;
  });
  click(ControlId::FeedbackLink);
  EXPECT_TRUE(pumpUntil([&] { return window_->destroyed(); }));
  EXPECT_TRUE(handlerFinished);
  // No second question on the way out.
  EXPECT_EQ(asked, 1);
}

// The skin's own buttons left of the power switch: minimise, and close, which makes an
// ordinary close request.
TEST_F(WindowTest, TheSkinsWindowButtons) {
  int asked = 0;
  window_->onCloseRequest([&] { ++asked; });
  clickAt(handle(), {560, 16});
  EXPECT_TRUE(pumpUntil([&] { return asked == 1; }));
  EXPECT_FALSE(window_->destroyed());
  clickAt(handle(), {536, 16});
  EXPECT_TRUE(pumpUntil([this] { return IsIconic(handle()) != FALSE; }));
}

TEST_F(WindowTest, TheMessageLoopEndsWithTheWindow) {
  PostMessageW(handle(), WM_CLOSE, 0, 0);  // no close handler: closes at once
  window_->runUntilDestroyed();
  EXPECT_TRUE(window_->destroyed());
  EXPECT_FALSE(IsWindow(handle()));
}

TEST_F(WindowTest, PostedCallsRunOnTheWindowsThreadAndAreDroppedOnceItIsGone) {
  const DWORD windowThread = GetCurrentThreadId();
  DWORD ranOn = 0;
  std::thread worker([&] { window_->post([&] { ranOn = GetCurrentThreadId(); }); });
  worker.join();
  EXPECT_TRUE(pumpUntil([&] { return ranOn != 0; }));
  EXPECT_EQ(ranOn, windowThread);

  bool ranLate = false;
  window_->post([&] { ranLate = true; });  // still queued when the window goes
  DestroyWindow(handle());
  std::thread late([&] { window_->post([&] { ranLate = true; }); });
  late.join();
  pumpPending();
  EXPECT_FALSE(ranLate);
}

TEST_F(WindowTest, TheBusyCursor) {
  const HCURSOR busy = LoadCursorW(nullptr, IDC_APPSTARTING);
  const auto cursorOver = [this](HWND window) {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  };
  const HWND nameBox = window_->view(ControlId::NameBox).handle;
  EXPECT_NE(cursorOver(handle()), busy);
  window_->setBusy(true);
  EXPECT_EQ(cursorOver(handle()), busy);
  EXPECT_EQ(cursorOver(nameBox), busy);
  window_->setBusy(false);
  EXPECT_NE(cursorOver(handle()), busy);
}

// ---- Boxes --------------------------------------------------------------------------

// The handlers' boxes are owned by the window (application-modal: the window takes
// no input while one is open); the exit confirmation stands on its own, task-modal.
TEST_F(WindowTest, MessageBoxes) {
  struct Row {
    const char* what;
    MessageKind kind;
    BoxAnswer answer;
    std::vector<std::wstring> buttons;
    MessageAnswer expected;
  };
  const Row rows[] = {
      {"information", MessageKind::Information, BoxAnswer::ReturnKey, {L"确定"}, MessageAnswer::Ok},
      {"question, 确定",
       MessageKind::Question,
       BoxAnswer::Ok,
       {L"取消", L"确定"},
       MessageAnswer::Ok},
      {"question, Esc",
       MessageKind::Question,
       BoxAnswer::EscapeKey,
       {L"取消", L"确定"},
       MessageAnswer::Cancel},
      {"question, Return: 取消 is the default",
       MessageKind::Question,
       BoxAnswer::ReturnKey,
       {L"取消", L"确定"},
       MessageAnswer::Cancel},
      {"question, the box closed",
       MessageKind::Question,
       BoxAnswer::CloseBox,
       {L"取消", L"确定"},
       MessageAnswer::Cancel},
      {"exit question, Esc",
       MessageKind::ExitQuestion,
       BoxAnswer::EscapeKey,
       {L"取消", L"确定"},
       MessageAnswer::Cancel},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    BoxWatcher watcher(handle(), row.answer);
    EXPECT_EQ(window_->showMessage(utf8ToGbk("方案1已安装"), row.kind), row.expected);
    const std::optional<testing::SeenBox> seen = watcher.seen();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, L"信息：");
    EXPECT_EQ(seen->text, L"方案1已安装");
    EXPECT_EQ(seen->buttons, row.buttons);
    EXPECT_EQ(seen->owner, row.kind == MessageKind::ExitQuestion ? nullptr : handle());
    EXPECT_FALSE(seen->ownerWindowEnabled);
    const bool question = row.kind != MessageKind::Information;
    EXPECT_EQ(seen->defaultButton, std::optional<int>(question ? IDCANCEL : IDOK));
    EXPECT_EQ(seen->icon, LoadIconW(nullptr, question ? IDI_QUESTION : IDI_INFORMATION));
    EXPECT_TRUE(seen->commonControls6);
    EXPECT_TRUE(IsWindowEnabled(handle()));
  }
}

// The styles as Windows names them: 0x121 for a question (MB_OKCANCEL,
// MB_ICONQUESTION, MB_DEFBUTTON2), 0x40 for information, and 0x2121 for the exit
// question (MB_TASKMODAL added).
TEST(MessageBoxStyle, AsWindowsNamesIt) {
  EXPECT_EQ(messageBoxStyle(MessageKind::Question), 0x121U);
  EXPECT_EQ(messageBoxStyle(MessageKind::Information), 0x40U);
  EXPECT_EQ(messageBoxStyle(MessageKind::ExitQuestion), 0x2121U);
}

TEST_F(WindowTest, TheSecretDialog) {
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "确定" : "取消");
    LONG fieldStyle = 0;
    wchar_t mask = 0;
    HWND owner = nullptr;
    RECT box{};
    std::wstring prompt;
    BoxWatcher watcher(handle(), accept ? BoxAnswer::Ok : BoxAnswer::Cancel, [&](HWND dialog) {
      HWND field = GetDlgItem(dialog, kSecretFieldId);
      fieldStyle = GetWindowLongW(field, GWL_STYLE);
      mask = static_cast<wchar_t>(SendMessageW(field, EM_GETPASSWORDCHAR, 0, 0));
      owner = GetWindow(dialog, GW_OWNER);
      GetWindowRect(dialog, &box);
      prompt = testing::textOf(GetDlgItem(dialog, kSecretPromptId));
      for (const wchar_t c : std::wstring(L"key-123")) SendMessageW(field, WM_CHAR, c, 1);
    });
    const std::optional<Text> entered = window_->askForSecret(utf8ToGbk("请输入密钥"));
    const std::optional<testing::SeenBox> seen = watcher.seen();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, L"信息：");
    EXPECT_EQ(seen->buttons, (std::vector<std::wstring>{L"取消", L"确定"}));
    EXPECT_EQ(seen->defaultButton, std::optional<int>(IDOK));
    EXPECT_TRUE(seen->commonControls6);
    // Owned by the window and over its middle; the window takes no input meanwhile.
    EXPECT_EQ(owner, handle());
    EXPECT_FALSE(seen->ownerWindowEnabled);
    RECT outer{};
    GetWindowRect(handle(), &outer);
    const POINT middle = centreOf(box);
    EXPECT_TRUE(PtInRect(&outer, middle));
    EXPECT_LE(std::abs(middle.x - centreOf(outer).x), 1);
    EXPECT_LE(std::abs(middle.y - centreOf(outer).y), 1);
    EXPECT_EQ(prompt, L"请输入密钥");
    EXPECT_TRUE(fieldStyle & ES_PASSWORD);
    EXPECT_EQ(mask, L'●');
    EXPECT_EQ(entered.has_value(), accept);
    if (accept) {
      EXPECT_EQ(*entered, Text("key-123"));
    }
    EXPECT_TRUE(IsWindowEnabled(handle()));
  }
}

// ---- Looks --------------------------------------------------------------------------

// Every caption the window shows has a glyph in its control's font: under Wine the
// prefix maps the layout's faces to the Noto CJK faces, so no text shows as boxes.
TEST_F(WindowTest, EveryCharacterOfEveryCaptionHasAGlyph) {
  HDC dc = GetDC(handle());
  FontSet fonts;
  const auto check = [dc](HFONT font, const std::wstring& text) {
    const HGDIOBJ previous = SelectObject(dc, font);
    std::wstring shown;
    for (const wchar_t c : text) {
      if (c != L'\r' && c != L'\n') shown.push_back(c);
    }
    std::vector<WORD> glyphs(shown.size());
    GetGlyphIndicesW(dc, shown.c_str(), static_cast<int>(shown.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, previous);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      EXPECT_NE(glyphs[i], 0xFFFF) << "no glyph for U+" << std::hex << static_cast<int>(shown[i]);
    }
  };
  for (const ControlRow& row : layoutTable()) {
    if (row.face == Face::None) continue;
    SCOPED_TRACE(std::string(row.name));
    const ControlView view = window_->view(row.id);
    HFONT font = CreateFontIndirectW(&view.font);
    check(font, view.caption);
    DeleteObject(font);
  }
  const WindowLayout& layout = windowLayout();
  check(fonts.font(layout.titleFace, layout.titlePixelSize, Weight::Regular),
        wideFromUtf8(layout.title));
  ReleaseDC(handle(), dc);
}

// The scene as the window paints it: the background picture covers the window, and a
// label has no ground of its own, so the plate under the caption-less squad button
// shows through it.
TEST_F(WindowTest, ThePaintedScene) {
  MemoryBitmap shot(621, 742);
  ASSERT_FALSE(shot.empty());
  SendMessageW(handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(shot.dc()), PRF_CLIENT);
  const auto pixel = [&shot](int x, int y) {
    return shot.pixels()[static_cast<std::size_t>(y) * 621 + x] & 0xFFFFFF;
  };
  EXPECT_NE(pixel(300, 20), 0x202028U);
  EXPECT_TRUE(pixel(300, 20) != pixel(300, 100) || pixel(10, 600) != pixel(600, 600));
  std::vector<std::uint32_t> underSquadButton;
  for (int y = 128; y < 160; y += 3) {
    for (int x = 128; x < 232; x += 3) underSquadButton.push_back(pixel(x, y));
  }
  std::sort(underSquadButton.begin(), underSquadButton.end());
  underSquadButton.erase(std::unique(underSquadButton.begin(), underSquadButton.end()),
                         underSquadButton.end());
  EXPECT_GT(underSquadButton.size(), 10U);
  EXPECT_GT(window_->heldPictureBytes(), 621U * 742U * 4U);
}

}  // namespace
}  // namespace larkbox::win

int main(int argc, char** argv) {
  const larkbox::win::GdiplusSession gdiplus;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
