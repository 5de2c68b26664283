// MainWindow's name box: an EDIT control subclassed for the skin. Its frame is a
// one-pixel line at the sides with a band above and below the text line, both in the
// box's ground (the background beneath, lightened as the Qt window's translucent
// ground shows it); a press and release inside it is a click on it; Enter is a click
// on the control WindowLayout::enterInNameBoxClicks names; Ctrl+A selects the whole
// text, as in the edit boxes of Common Controls 6 (this one is user32's,
// common_controls.h).
#include <windowsx.h>

#include <algorithm>

#include "win/main_window.h"
#include "win/main_window_parts.h"

namespace larkbox::win {
namespace {

constexpr COLORREF kEditFrame = RGB(0xB4, 0xB4, 0xB4);

}  // namespace

void MainWindow::subclassEditBox(HWND edit) {
  SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  editDefaultProcedure_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::editProcedure)));
}

LRESULT CALLBACK MainWindow::editProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(edit, GWLP_USERDATA));
  return self->handleEdit(edit, message, wParam, lParam);
}

LRESULT MainWindow::handleEdit(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCALCSIZE:
      editClientArea(wParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                            : *reinterpret_cast<RECT*>(lParam));
      return 0;
    case WM_NCPAINT:
      paintEditFrame(edit);
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;  // the bands are part of the box for the pointer
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  // the second press of a double click is a press too
      editPressed_ = true;
      break;
    case WM_LBUTTONUP: {
      const LRESULT result = CallWindowProcW(editDefaultProcedure_, edit, message, wParam, lParam);
      editReleased(edit, lParam);
      return result;
    }
    case WM_KEYDOWN:
      // Enter starts what the avatar's click starts; a single-line box has no use for it.
      if (wParam == VK_RETURN) {
        events_.click(windowLayout().enterInNameBoxClicks);
        return 0;
      }
      if (wParam == 'A' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
        SendMessageW(edit, EM_SETSEL, 0, -1);
        return 0;
      }
      break;
    case WM_CHAR:
      // The characters Enter (and Ctrl+Enter) and Ctrl+A type: nothing to insert, and
      // no beep.
      if (wParam == L'\r' || wParam == L'\n' || wParam == 0x01) return 0;
      break;
    default:
      break;
  }
  return CallWindowProcW(editDefaultProcedure_, edit, message, wParam, lParam);
}

// A one-pixel frame at the sides and a band above and below the text line.
void MainWindow::editClientArea(RECT& client) const {
  client.left += 1;
  client.right -= 1;
  client.top += editTextInset_;
  client.bottom -= editTextInset_;
}

void MainWindow::paintEditFrame(HWND edit) {
  HDC dc = GetWindowDC(edit);
  RECT whole{};
  GetWindowRect(edit, &whole);
  OffsetRect(&whole, -whole.left, -whole.top);
  ExcludeClipRect(dc, 1, editTextInset_, whole.right - 1, whole.bottom - editTextInset_);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  FillRect(dc, &whole,
           editGroundBrush_ != nullptr ? editGroundBrush_
                                       : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HBRUSH frame = CreateSolidBrush(kEditFrame);
  FrameRect(dc, &whole, frame);
  DeleteObject(frame);
  ReleaseDC(edit, dc);
}

void MainWindow::editReleased(HWND edit, LPARAM lParam) {
  RECT whole{};
  GetWindowRect(edit, &whole);
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(edit, &point);
  const bool click = editPressed_ && PtInRect(&whole, point);
  editPressed_ = false;
  if (click) events_.click(ControlId::NameBox);
}

// The text in the layout's colour on the box's ground, laid from the box's outer
// corner (the text area starts below the band).
LRESULT MainWindow::editColours(HDC dc) {
  SetTextColor(dc, colourRef(layoutRow(ControlId::NameBox).colour));
  SetBkMode(dc, TRANSPARENT);
  SetBrushOrgEx(dc, -1, -editTextInset_, nullptr);
  if (editGroundBrush_ != nullptr) return reinterpret_cast<LRESULT>(editGroundBrush_);
  return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

void MainWindow::layOutEditBox(Element& element) {
  // The text line in the middle of the box: the bands above and below it belong to
  // the frame (WM_NCCALCSIZE), painted with the box's ground.
  const RECT& area = element.area;
  HDC dc = GetDC(element.child);
  const HGDIOBJ previous = SelectObject(dc, element.font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(element.child, dc);
  editTextInset_ = std::max(1, static_cast<int>((area.bottom - area.top - metrics.tmHeight) / 2));
  const int margin = scaled(kEditTextMargin);
  SendMessageW(element.child, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
               MAKELPARAM(margin, margin));
  makeEditGround(element);
  SetWindowPos(element.child, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  InvalidateRect(element.child, nullptr, TRUE);
}

void MainWindow::makeEditGround(const Element& element) {
  const int width = element.area.right - element.area.left;
  const int height = element.area.bottom - element.area.top;
  if (editGroundBrush_ != nullptr) DeleteObject(editGroundBrush_);
  editGroundBrush_ = nullptr;
  editGround_ = MemoryBitmap(width, height);
  if (editGround_.empty()) return;
  const WindowLayout& layout = windowLayout();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int windowX = element.area.left + x;
      const int windowY = element.area.top + y;
      std::uint32_t beneath = pixelOf(layout.missingBackground);
      if (!background_.empty() && windowX < background_.width() && windowY < background_.height()) {
        beneath =
            background_.pixels()[static_cast<std::size_t>(windowY) * background_.width() + windowX];
      }
      // White over the scene at the ground's opacity, as the Qt window's translucent
      // ground shows it, channel by channel.
      std::uint32_t blended = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t channel = (beneath >> shift) & 0xFF;
        const std::uint32_t lifted =
            channel + (255 - channel) * static_cast<std::uint32_t>(layout.nameBoxGroundAlpha) / 255;
        blended |= lifted << shift;
      }
      editGround_.pixels()[static_cast<std::size_t>(y) * width + x] = blended;
    }
  }
  editGroundBrush_ = CreatePatternBrush(editGround_.bitmap());
}

}  // namespace larkbox::win
