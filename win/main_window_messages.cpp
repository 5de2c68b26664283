// MainWindow's messages: the window's and the edit box's procedures, the pointer and
// the keyboard, the message loop, posted calls and the busy cursor.
#include "win/main_window.h"

#include <windowsx.h>

#include <memory>
#include <utility>

#include "win/main_window_parts.h"

namespace larkbox::win {
namespace {

constexpr COLORREF kEditFrame = RGB(0xB4, 0xB4, 0xB4);

}  // namespace

// ---- The loop, posted calls, the cursor -------------------------------------------

void MainWindow::show() {
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

void MainWindow::runUntilDestroyed() {
  MSG message{};
  while (!destroyed_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // Someone asked the thread to quit: pass it on to whoever runs the next loop.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (got == -1) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void MainWindow::post(std::function<void()> call) {
  auto boxed = std::make_unique<std::function<void()>>(std::move(call));
  const std::lock_guard lock(postLock_);
  if (takingPosts_ && PostMessageW(window_, kRunPosted, 0, reinterpret_cast<LPARAM>(boxed.get()))) {
    boxed.release();
  }
}

void MainWindow::setBusy(bool busy) {
  busy_ = busy;
  // Show the change at once when the pointer is over the window.
  POINT pointer{};
  if (!GetCursorPos(&pointer)) return;
  HWND under = WindowFromPoint(pointer);
  if (under == window_ || IsChild(window_, under)) {
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }
}

// ---- Input ------------------------------------------------------------------------

MainWindow::Hit MainWindow::hitTest(POINT point) const {
  const RECT minimise = scaledRect(windowLayout().minimiseButton);
  const RECT close = scaledRect(windowLayout().closeButton);
  if (PtInRect(&minimise, point)) return {std::nullopt, SkinButton::Minimise};
  if (PtInRect(&close, point)) return {std::nullopt, SkinButton::Close};
  // The topmost control: later rows lie over earlier ones, children over parents.
  for (std::size_t i = elements_.size(); i-- > 0;) {
    const Element& element = elements_[i];
    if (element.row->kind == ControlKind::NonVisual || !shown(element)) continue;
    if (PtInRect(&element.clip, point)) return {i, SkinButton::None};
  }
  return {};
}

void MainWindow::runClick(ControlId id) {
  const auto found = clickHandlers_.find(id);
  if (found == clickHandlers_.end()) return;
  // A copy: the handler may rebind its own control while it runs.
  const std::function<void()> handler = found->second;
  handler();
}

void MainWindow::pressed(POINT point) {
  pressed_ = hitTest(point);
  pressing_ = true;
  SetCapture(window_);
}

void MainWindow::released(POINT point) {
  if (!pressing_) return;
  pressing_ = false;
  const Hit was = pressed_;
  ReleaseCapture();
  if (!(hitTest(point) == was)) return;
  if (was.skin == SkinButton::Minimise) {
    ShowWindow(window_, SW_MINIMIZE);
  } else if (was.skin == SkinButton::Close) {
    // An ordinary close request, which asks before closing.
    PostMessageW(window_, WM_CLOSE, 0, 0);
  } else if (was.element && isClickable(elements_[*was.element].row->kind)) {
    runClick(elements_[*was.element].row->id);
  }
}

// ---- Messages ---------------------------------------------------------------------

LRESULT CALLBACK MainWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  // Messages before WM_NCCREATE, and after WM_NCDESTROY, have no window object.
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (self->window_ == nullptr) self->window_ = window;  // messages sent during CreateWindowExW
  return self->handle(message, wParam, lParam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PRINTCLIENT: {
      // The scene into another device (PrintWindow, a picture of the window).
      RECT whole{};
      GetClientRect(window_, &whole);
      paintScene(reinterpret_cast<HDC>(wParam), whole);
      return 0;
    }
    case WM_DPICHANGED:
      // Moved to a monitor of another dpi: the rectangle Windows suggests, laid out anew.
      dpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_NCHITTEST: {
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(window_, &point);
      // The title area drags the window, except where a control lies.
      if (point.y >= 0 && point.y < scaled(windowLayout().titleAreaHeight) &&
          hitTest(point) == Hit{})
        return HTCAPTION;
      return HTCLIENT;
    }
    case WM_LBUTTONDOWN:
      pressed({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      released({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_CAPTURECHANGED:
      pressing_ = false;
      return 0;
    case WM_SETCURSOR:
      if (busy_) {
        SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
        return TRUE;
      }
      break;
    case WM_CTLCOLOREDIT: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, colourRef(layoutRow(ControlId::NameBox).colour));
      SetBkMode(dc, TRANSPARENT);
      // The ground is laid from the box's outer corner; the text area starts below the band.
      SetBrushOrgEx(dc, -1, -editTextInset_, nullptr);
      if (editGroundBrush_ != nullptr) return reinterpret_cast<LRESULT>(editGroundBrush_);
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    case WM_DRAWITEM:
      paintButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      // An owner-drawn button reports the second click of a quick pair as a double
      // click; it is a click like the first, as a player means it.
      if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == BN_DOUBLECLICKED) {
        const int id = LOWORD(wParam) - kChildIdBase;
        const Element* element = id >= 0 ? find(static_cast<ControlId>(id)) : nullptr;
        if (element != nullptr && element->row->kind == ControlKind::Button)
          runClick(element->row->id);
        return 0;
      }
      break;
    case WM_CLOSE:
      // A close request (Alt+F4, the task bar, the skin's close button) asks first; a
      // destruction already confirmed goes through.
      if (destroying_ || !closeRequestHandler_) {
        DestroyWindow(window_);
      } else {
        // A copy: the handler may replace itself while it runs.
        const std::function<void()> handler = closeRequestHandler_;
        handler();
      }
      return 0;
    case kDestroyLater:
      DestroyWindow(window_);
      return 0;
    case kRunPosted: {
      const std::unique_ptr<std::function<void()>> call(
          reinterpret_cast<std::function<void()>*>(lParam));
      (*call)();
      return 0;
    }
    case WM_NCDESTROY: {
      {
        const std::lock_guard lock(postLock_);
        takingPosts_ = false;
      }
      // Calls still queued are dropped without running.
      MSG queued{};
      while (PeekMessageW(&queued, window_, kRunPosted, kRunPosted, PM_REMOVE)) {
        delete reinterpret_cast<std::function<void()>*>(queued.lParam);
      }
      destroyed_ = true;
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      return DefWindowProcW(window_, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::editProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(edit, GWLP_USERDATA));
  return self->handleEdit(edit, message, wParam, lParam);
}

LRESULT MainWindow::handleEdit(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCALCSIZE: {
      // A one-pixel frame at the sides and a band above and below the text line.
      RECT& client = wParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                            : *reinterpret_cast<RECT*>(lParam);
      client.left += 1;
      client.right -= 1;
      client.top += editTextInset_;
      client.bottom -= editTextInset_;
      return 0;
    }
    case WM_NCPAINT: {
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
      return 0;
    }
    case WM_NCHITTEST:
      return HTCLIENT;  // the bands are part of the box for the pointer
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  // the second press of a double click is a press too
      editPressed_ = true;
      break;
    case WM_LBUTTONUP: {
      const LRESULT result = CallWindowProcW(editDefaultProcedure_, edit, message, wParam, lParam);
      RECT whole{};
      GetWindowRect(edit, &whole);
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(edit, &point);
      const bool click = editPressed_ && PtInRect(&whole, point);
      editPressed_ = false;
      if (click) runClick(ControlId::NameBox);
      return result;
    }
    case WM_KEYDOWN:
      // Enter starts what the avatar's click starts; a single-line box has no use for it.
      if (wParam == VK_RETURN) {
        runClick(windowLayout().enterInNameBoxClicks);
        return 0;
      }
      break;
    case WM_CHAR:
      // The character Enter (and Ctrl+Enter) types: nothing to insert, and no beep.
      if (wParam == L'\r' || wParam == L'\n') return 0;
      break;
    default:
      break;
  }
  return CallWindowProcW(editDefaultProcedure_, edit, message, wParam, lParam);
}

}  // namespace larkbox::win
