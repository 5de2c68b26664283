// MainWindow's painting: the scene (background, title area, the controls the window
// draws itself) into the back buffer, and the owner-drawn push buttons, in the visual
// style of the system where one is active.
#include "win/main_window.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "win/main_window_parts.h"
#include "win/text_lines.h"
#include "win/wide_text.h"

namespace larkbox::win {
namespace {

constexpr COLORREF kGroupFrame = RGB(0x8C, 0x8C, 0x8C);

// GDI+ takes a width and a height where RECT holds right and bottom edges: {10, 20, 110, 50}
// becomes x 10, y 20, 100 wide and 30 high.
Gdiplus::Rect gdiplusRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// The push button's face in the system's visual style (Common Controls 6); false when
// no style is active (the classic look, and Wine without a theme).
bool drawThemedFace(const DRAWITEMSTRUCT& item) {
  HTHEME theme = OpenThemeData(item.hwndItem, L"BUTTON");
  if (theme == nullptr) return false;
  // One state is picked although several flags can be set, so the order of the tests matters:
  // disabled wins over pressed, and pressed over focused. A focused button held down is therefore
  // drawn pressed.
  int state = PBS_NORMAL;
  if ((item.itemState & ODS_DISABLED) != 0) {
    state = PBS_DISABLED;
  } else if ((item.itemState & ODS_SELECTED) != 0) {
    state = PBS_PRESSED;
  } else if ((item.itemState & ODS_FOCUS) != 0) {
    state = PBS_DEFAULTED;
  }
  // The rounded corners show the scene behind the button.
  RECT face = item.rcItem;
  if (IsThemeBackgroundPartiallyTransparent(theme, BP_PUSHBUTTON, state))
    DrawThemeParentBackground(item.hwndItem, item.hDC, &face);
  DrawThemeBackground(theme, item.hDC, BP_PUSHBUTTON, state, &face, nullptr);
  CloseThemeData(theme);
  return true;
}

}  // namespace

void MainWindow::paint() {
  PAINTSTRUCT paintStruct{};
  HDC screen = BeginPaint(window_, &paintStruct);
  const RECT& dirty = paintStruct.rcPaint;
  if (!buffer_.empty()) {
    paintScene(buffer_.dc(), dirty);
    BitBlt(screen, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top,
           buffer_.dc(), dirty.left, dirty.top, SRCCOPY);
  } else {
    paintScene(screen, dirty);
  }
  EndPaint(window_, &paintStruct);
  if (!painted_) {
    painted_ = true;
    if (afterFirstPaint_) post(std::exchange(afterFirstPaint_, {}));
    // What the first layout drew is kept once the window is on screen.
    if (std::exchange(drawnUnkept_, false)) post([this] { keepDrawnPictures(); });
  }
}

// Holds a single call: another one given before the first paint replaces it. Once the window has
// painted, the call runs at once, inside the caller.
void MainWindow::afterFirstPaint(std::function<void()> call) {
  if (painted_) {
    call();
  } else {
    afterFirstPaint_ = std::move(call);
  }
}

// Draws background, title area and then controls, back to front, for both paint() and
// printClient(). Elements are painted in list order, and hitTest() walks the same list backwards,
// so the control seen on top is the one that gets the click.
void MainWindow::paintScene(HDC dc, const RECT& dirty) {
  // The back buffer's DC outlives a paint, and IntersectClipRect can only shrink a clip. Without
  // the matching RestoreDC, each paint would be confined to the overlap of all earlier dirty
  // rectangles.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, dirty.left, dirty.top, dirty.right, dirty.bottom);
  const WindowLayout& layout = windowLayout();
  const int width = scaled(layout.width);
  const int height = scaled(layout.height);
  if (!background_.empty()) {
    // BitBlt does not stretch, so the background has to be held at the scaled window size already.
    // The whole picture is offered and the clip set above trims it to the dirty part.
    BitBlt(dc, 0, 0, width, height, background_.dc(), 0, 0, SRCCOPY);
  } else {
    HBRUSH ground = CreateSolidBrush(colourRef(layout.missingBackground));
    const RECT whole{0, 0, width, height};
    FillRect(dc, &whole, ground);
    DeleteObject(ground);
  }
  paintTitleArea(dc);
  for (const Element& element : elements_) {
    RECT overlap{};
    // Controls with a child window are skipped because that window draws itself.
    if (element.child != nullptr || !shown(element) ||
        !IntersectRect(&overlap, &element.clip, &dirty))
      continue;
    paintElement(dc, element);
  }
  RestoreDC(dc, saved);
}

void MainWindow::paintTitleArea(HDC dc) {
  const WindowLayout& layout = windowLayout();
  if (titleIcon_) {
    // Drawn one to one: the icon is kept at the size it is shown.
    const RECT icon = scaledRect(layout.titleIcon);
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(titleIcon_.bitmap.get(), static_cast<INT>(icon.left),
                       static_cast<INT>(icon.top));
  }
  const HGDIOBJ previous =
      SelectObject(dc, scaledFont(layout.titleFace, layout.titlePixelSize, Weight::Regular));
  SetTextColor(dc, colourRef(layout.titleColour));
  SetBkMode(dc, TRANSPARENT);
  RECT title = scaledRect(layout.titleText);
  const std::wstring text = wideFromUtf8(layout.title);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &title,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  const auto glyph = [dc](const std::wstring& text, RECT place) {
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &place,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  };
  glyph(wideFromUtf8(layout.minimiseGlyph), scaledRect(layout.minimiseButton));
  glyph(wideFromUtf8(layout.closeGlyph), scaledRect(layout.closeButton));
  SelectObject(dc, previous);
}

void MainWindow::paintElement(HDC dc, const Element& element) {
  const ControlRow& row = *element.row;
  const RECT& area = element.area;
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, element.clip.left, element.clip.top, element.clip.right,
                    element.clip.bottom);
  switch (row.kind) {
    case ControlKind::TabControl: {
      // A translucent white ground, so the black captions stay legible over the scene.
      Gdiplus::Graphics graphics(dc);
      graphics.SetClip(gdiplusRect(element.clip));
      const auto alpha = static_cast<BYTE>(windowLayout().pagesGroundAlpha);
      const Gdiplus::SolidBrush ground(Gdiplus::Color(alpha, 255, 255, 255));
      graphics.FillRectangle(&ground, gdiplusRect(element.clip));
      break;
    }
    case ControlKind::PictureBox:
      if (element.picture) {
        // Drawn one to one: the picture is kept at the size of its area.
        Gdiplus::Graphics graphics(dc);
        graphics.SetClip(gdiplusRect(element.clip));
        graphics.DrawImage(element.picture.bitmap.get(), static_cast<INT>(area.left),
                           static_cast<INT>(area.top));
      }
      break;
    case ControlKind::Label:
      SelectObject(dc, element.font);
      SetTextColor(dc, textColourOf(row, element.emphasised));
      SetBkMode(dc, TRANSPARENT);
      if (row.columns.empty()) {
        drawCaption(dc, element.caption, area, scaled(row.pixelSize));
      } else {
        std::vector<int> lefts;
        for (const int left : row.columns) lefts.push_back(scaled(left));
        drawCells(dc, element.caption, area, lefts);
      }
      break;
    case ControlKind::GroupBox: {
      // A captioned frame: the title at the top left, the frame's top edge through the
      // title's middle and broken behind it.
      SelectObject(dc, element.font);
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      SIZE titleSize{};
      GetTextExtentPoint32W(dc, element.caption.c_str(), static_cast<int>(element.caption.size()),
                            &titleSize);
      const int top = area.top + metrics.tmHeight / 2;
      const int titleLeft = area.left + scaled(kGroupTitleInset);
      const int gap = scaled(kGroupTitleGap);
      HPEN pen = CreatePen(PS_SOLID, std::max(1, scaled(1)), kGroupFrame);
      const HGDIOBJ previousPen = SelectObject(dc, pen);
      MoveToEx(dc, titleLeft - gap, top, nullptr);
      LineTo(dc, area.left, top);
      LineTo(dc, area.left, area.bottom - 1);
      LineTo(dc, area.right - 1, area.bottom - 1);
      LineTo(dc, area.right - 1, top);
      LineTo(dc, std::min(titleLeft + titleSize.cx + gap, static_cast<LONG>(area.right - 1)), top);
      SelectObject(dc, previousPen);
      DeleteObject(pen);
      SetTextColor(dc, colourRef(row.colour));
      SetBkMode(dc, TRANSPARENT);
      ExtTextOutW(dc, titleLeft, area.top, 0, nullptr, element.caption.c_str(),
                  static_cast<UINT>(element.caption.size()), nullptr);
      break;
    }
    case ControlKind::EditBox:
    case ControlKind::Button:
    case ControlKind::NonVisual:
      break;
  }
  RestoreDC(dc, saved);
}

// Answers WM_DRAWITEM for a push button: face, then text, then focus frame. The control's id is
// recovered from the child window id, so 1007 gives 7; ids below the base, or unknown to find(),
// draw nothing.
void MainWindow::paintButton(const DRAWITEMSTRUCT& item) {
  const int id = static_cast<int>(item.CtlID) - kChildIdBase;
  const Element* element = id >= 0 ? find(static_cast<ControlId>(id)) : nullptr;
  if (element == nullptr) return;
  const bool down = (item.itemState & ODS_SELECTED) != 0;
  const bool themed = drawThemedFace(item);
  if (!themed) {
    RECT face = item.rcItem;
    DrawFrameControl(item.hDC, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
  }
  // The text comes from the button's own window, not from the element's caption.
  const std::wstring text = windowText(item.hwndItem);
  RECT textArea = item.rcItem;
  // The classic face moves its text with the press; a styled face shows the press itself.
  if (down && !themed) OffsetRect(&textArea, 1, 1);
  const HGDIOBJ previous = SelectObject(item.hDC, element->font);
  SetTextColor(item.hDC, colourRef(element->row->colour));
  SetBkMode(item.hDC, TRANSPARENT);
  DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &textArea,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(item.hDC, previous);
  if ((item.itemState & ODS_FOCUS) != 0) {
    RECT focus = item.rcItem;
    InflateRect(&focus, -scaled(kFocusInset), -scaled(kFocusInset));
    // DrawFocusRect inverts pixels, so a second call on the same place would erase the frame. The
    // face has just been redrawn beneath it, so the frame always appears.
    DrawFocusRect(item.hDC, &focus);
  }
}

}  // namespace larkbox::win
