// MainWindow's messages: the window's procedure, the pointer, the message loop, posted
// calls, the busy cursor and the close request.
#include "win/main_window.h"

#include <windowsx.h>

#include <memory>
#include <utility>

#include "win/main_window_parts.h"

namespace larkbox::win {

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
    events_.click(elements_[*was.element].row->id);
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
    case WM_PRINTCLIENT:
      printClient(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_DPICHANGED:
      dpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_NCHITTEST:
      return frameHitTest({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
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
      if (setBusyCursor()) return TRUE;
      break;
    case WM_CTLCOLOREDIT:
      return editColours(reinterpret_cast<HDC>(wParam));
    case WM_DRAWITEM:
      paintButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (command(wParam)) return 0;
      break;
    case WM_CLOSE:
      closeRequested();
      return 0;
    case kDestroyLater:
      DestroyWindow(window_);
      return 0;
    case kRunPosted:
      runPosted(lParam);
      return 0;
    case WM_NCDESTROY:
      destroying();
      break;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

// The scene into another device (PrintWindow, a picture of the window).
void MainWindow::printClient(HDC dc) {
  RECT whole{};
  GetClientRect(window_, &whole);
  paintScene(dc, whole);
}

// The title area drags the window, except where a control lies.
LRESULT MainWindow::frameHitTest(POINT screenPoint) const {
  POINT point = screenPoint;
  ScreenToClient(window_, &point);
  if (point.y >= 0 && point.y < scaled(windowLayout().titleAreaHeight) && hitTest(point) == Hit{})
    return HTCAPTION;
  return HTCLIENT;
}

bool MainWindow::setBusyCursor() const {
  if (!busy_) return false;
  SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
  return true;
}

// An owner-drawn button reports the second click of a quick pair as a double click;
// it is a click like the first, as a player means it.
bool MainWindow::command(WPARAM wParam) {
  if (HIWORD(wParam) != BN_CLICKED && HIWORD(wParam) != BN_DOUBLECLICKED) return false;
  const int id = LOWORD(wParam) - kChildIdBase;
  const Element* element = id >= 0 ? find(static_cast<ControlId>(id)) : nullptr;
  if (element != nullptr && element->row->kind == ControlKind::Button) {
    events_.click(element->row->id);
  }
  return true;
}

// A close request (Alt+F4, the task bar, the skin's close button) asks first; a
// destruction already confirmed goes through.
void MainWindow::closeRequested() {
  if (destroying_ || !events_.requestClose()) DestroyWindow(window_);
}

void MainWindow::runPosted(LPARAM call) {
  const std::unique_ptr<std::function<void()>> owned(
      reinterpret_cast<std::function<void()>*>(call));
  (*owned)();
}

// The last message of the window: posted calls still queued are dropped without
// running, and no worker's post is taken any more.
void MainWindow::destroying() {
  {
    const std::lock_guard lock(postLock_);
    takingPosts_ = false;
  }
  MSG queued{};
  while (PeekMessageW(&queued, window_, kRunPosted, kRunPosted, PM_REMOVE)) {
    delete reinterpret_cast<std::function<void()>*>(queued.lParam);
  }
  destroyed_ = true;
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
}

}  // namespace larkbox::win
