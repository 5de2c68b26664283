#include "win/main_window.h"

#include <windowsx.h>

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "text/gbk.h"
#include "win/message_boxes.h"
#include "win/pictures.h"
#include "win/resource_ids.h"
#include "win/text_lines.h"
#include "win/wide_text.h"

namespace larkbox::win {

// One control of the layout as the window holds it.
struct MainWindow::Element final {
  const ControlRow* row = nullptr;
  RECT area{};  // window client coordinates
  RECT clip{};  // the area within every parent's area and the window
  bool visible = true;
  std::wstring caption;                      // labels, group titles, button texts
  std::unique_ptr<Gdiplus::Bitmap> picture;  // scaled to the area
  Size pictureSize{};                        // the decoded picture's own size
  HWND child = nullptr;                      // the edit box and the push buttons
  HFONT font = nullptr;
};

namespace {

constexpr wchar_t kWindowClass[] = L"LarkboxMainWindow";
// A posted call: lParam holds a std::function<void()>* the window runs and deletes.
constexpr UINT kRunPosted = WM_APP + 1;
// The deferred destruction that destroyLater asks for.
constexpr UINT kDestroyLater = WM_APP + 2;
// Child window ids: this plus the control's id.
constexpr int kChildIdBase = 1000;

constexpr COLORREF kMissingBackground = RGB(0x20, 0x20, 0x28);
constexpr COLORREF kGroupFrame = RGB(0x8C, 0x8C, 0x8C);
constexpr COLORREF kEditFrame = RGB(0xB4, 0xB4, 0xB4);
// The tab control's ground and the edit box's: white at these opacities (of 255), so
// the black captions stay legible over the dark scene.
constexpr int kTabGroundAlpha = 170;
constexpr int kEditGroundAlpha = 150;

// The skin's own window buttons, left of the power switch.
constexpr RECT kMinimiseButton{526, 6, 548, 26};
constexpr RECT kCloseButton{550, 6, 572, 26};

COLORREF colourRef(Colour colour) { return RGB(colour.red, colour.green, colour.blue); }

RECT rectFrom(const Rect& rect, int left, int top) {
  return {left + rect.left, top + rect.top, left + rect.left + rect.width,
          top + rect.top + rect.height};
}

RECT intersection(const RECT& a, const RECT& b) {
  RECT result{};
  IntersectRect(&result, &a, &b);
  return result;
}

Gdiplus::Rect gdiplusRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

bool hasChildWindow(ControlKind kind) {
  return kind == ControlKind::EditBox || kind == ControlKind::Button;
}

std::wstring windowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

ATOM registerWindowClass(HINSTANCE instance, WNDPROC procedure) {
  static const ATOM atom = [instance, procedure] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // No background brush: the window paints every pixel itself, through its back buffer.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = kWindowClass;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(LARKBOX_ICON));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(LARKBOX_ICON),
                                                        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    return RegisterClassExW(&windowClass);
  }();
  return atom;
}

}  // namespace

MainWindow::MainWindow(const Text& microblogUrl) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (registerWindowClass(instance, &MainWindow::windowProcedure) == 0) {
    throw WindowError("the window class cannot be registered (error " +
                      std::to_string(GetLastError()) + ")");
  }
  const WindowLayout& layout = windowLayout();
  // A top-level window of its own: frameless (WS_POPUP), with a system menu and a
  // minimise command for the task bar, shown in the task bar under its title.
  window_ = CreateWindowExW(WS_EX_APPWINDOW, kWindowClass, wideFromUtf8(layout.title).c_str(),
                            WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                            layout.startLeft, layout.startTop, layout.width, layout.height, nullptr,
                            nullptr, instance, this);
  if (window_ == nullptr) {
    throw WindowError("the main window cannot be created (error " + std::to_string(GetLastError()) +
                      ")");
  }
  createSkin();
  createControls(microblogUrl);
}

MainWindow::~MainWindow() {
  if (!destroyed_ && window_ != nullptr) DestroyWindow(window_);
  if (editGroundBrush_ != nullptr) DeleteObject(editGroundBrush_);
}

// ---- Building ---------------------------------------------------------------------

void MainWindow::createSkin() {
  const WindowLayout& layout = windowLayout();
  buffer_ = MemoryBitmap(layout.width, layout.height);
  const std::vector<std::uint32_t> pixels =
      coveringPixels(embeddedPicture(LARKBOX_PICTURE_BACKGROUND), {layout.width, layout.height});
  if (!pixels.empty()) {
    background_ = MemoryBitmap(layout.width, layout.height);
    if (!background_.empty()) std::copy(pixels.begin(), pixels.end(), background_.pixels());
  }
  titleIcon_ = decodePicture(embeddedPicture(LARKBOX_PICTURE_TITLE_ICON));
}

void MainWindow::createControls(const Text& microblogUrl) {
  const std::string microblog = gbkToUtf8(microblogUrl);
  const WindowLayout& layout = windowLayout();
  const RECT wholeWindow{0, 0, layout.width, layout.height};
  const std::span<const ControlRow> table = layoutTable();
  elements_.resize(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const ControlRow& row = table[i];
    Element& element = elements_[i];
    element.row = &row;
    byId_[row.id] = i;
    // Positions are relative to the parent's area: the window, a group, or the tab
    // control (whose pages fill it); a child is clipped by every parent.
    const Element* parent = row.parent ? find(*row.parent) : nullptr;
    const RECT parentArea = parent != nullptr ? parent->area : wholeWindow;
    const RECT parentClip = parent != nullptr ? parent->clip : wholeWindow;
    element.area = rectFrom(row.rect, parentArea.left, parentArea.top);
    element.clip = intersection(element.area, parentClip);
    element.visible = row.visibleAtStart && row.kind != ControlKind::NonVisual;
    element.caption = wideFromUtf8(startCaption(row, microblog));
    element.font =
        row.face != Face::None ? fonts_.font(row.face, row.pixelSize, row.weight) : nullptr;
    if (row.picture != Picture::None)
      setPicture(row.id, Bytes(std::string(embeddedPicture(pictureResource(row.picture)))));
    if (hasChildWindow(row.kind)) createChildWindow(element);
  }
  currentPage_ = layout.startPage;
  syncChildWindows();
}

void MainWindow::createChildWindow(Element& element) {
  const ControlRow& row = *element.row;
  const bool edit = row.kind == ControlKind::EditBox;
  const RECT& area = element.area;
  // Shown or hidden by syncChildWindows, with the page they lie on.
  const DWORD style = WS_CHILD | (edit ? ES_LEFT | ES_AUTOHSCROLL : BS_OWNERDRAW);
  element.child = CreateWindowExW(
      0, edit ? L"EDIT" : L"BUTTON", element.caption.c_str(), style, area.left, area.top,
      area.right - area.left, area.bottom - area.top, window_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kChildIdBase + static_cast<int>(row.id))),
      GetModuleHandleW(nullptr), nullptr);
  if (element.child == nullptr) {
    throw WindowError("a control cannot be created (error " + std::to_string(GetLastError()) + ")");
  }
  SendMessageW(element.child, WM_SETFONT, reinterpret_cast<WPARAM>(element.font), FALSE);
  if (!edit) return;

  // The text line in the middle of the box: the bands above and below it belong to
  // the frame (WM_NCCALCSIZE), painted with the box's ground.
  HDC dc = GetDC(element.child);
  const HGDIOBJ previous = SelectObject(dc, element.font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(element.child, dc);
  editTextInset_ = std::max(1, static_cast<int>((area.bottom - area.top - metrics.tmHeight) / 2));
  SendMessageW(element.child, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(4, 4));
  makeEditGround(element);
  SetWindowLongPtrW(element.child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  editDefaultProcedure_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      element.child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::editProcedure)));
  SetWindowPos(element.child, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void MainWindow::makeEditGround(const Element& element) {
  const int width = element.area.right - element.area.left;
  const int height = element.area.bottom - element.area.top;
  editGround_ = MemoryBitmap(width, height);
  if (editGround_.empty()) return;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int windowX = element.area.left + x;
      const int windowY = element.area.top + y;
      std::uint32_t beneath = 0x202028;
      if (!background_.empty() && windowX < background_.width() && windowY < background_.height()) {
        beneath =
            background_.pixels()[static_cast<std::size_t>(windowY) * background_.width() + windowX];
      }
      // White over the scene at the ground's opacity, channel by channel.
      std::uint32_t blended = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t channel = (beneath >> shift) & 0xFF;
        const std::uint32_t lifted = channel + (255 - channel) * kEditGroundAlpha / 255;
        blended |= lifted << shift;
      }
      editGround_.pixels()[static_cast<std::size_t>(y) * width + x] = blended;
    }
  }
  editGroundBrush_ = CreatePatternBrush(editGround_.bitmap());
}

// ---- State ------------------------------------------------------------------------

MainWindow::Element* MainWindow::find(ControlId id) {
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : &elements_[found->second];
}

const MainWindow::Element* MainWindow::find(ControlId id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : &elements_[found->second];
}

bool MainWindow::shown(const Element& element) const {
  for (const Element* at = &element; at != nullptr;) {
    if (!at->visible) return false;
    const ControlRow& row = *at->row;
    if (!row.parent) return true;
    if (*row.parent == ControlId::Pages && row.page != currentPage_) return false;
    at = find(*row.parent);
  }
  return true;
}

void MainWindow::syncChildWindows() {
  for (const Element& element : elements_) {
    if (element.child == nullptr) continue;
    const bool show = shown(element);
    const bool showing = (GetWindowLongW(element.child, GWL_STYLE) & WS_VISIBLE) != 0;
    if (show != showing) ShowWindow(element.child, show ? SW_SHOWNA : SW_HIDE);
  }
}

void MainWindow::invalidate(const Element& element) {
  if (window_ != nullptr && !destroyed_) InvalidateRect(window_, &element.clip, FALSE);
}

// ---- WindowControls ---------------------------------------------------------------

Text MainWindow::caption(ControlId control) const {
  const Element* element = find(control);
  if (element == nullptr || element->row->kind != ControlKind::Label) return {};
  return gbkFromWide(element->caption);
}

void MainWindow::setCaption(ControlId control, const Text& caption) {
  Element* element = find(control);
  if (element == nullptr || element->row->kind != ControlKind::Label) return;
  element->caption = wideFromGbk(caption);
  invalidate(*element);
}

bool MainWindow::visible(ControlId control) const {
  const Element* element = find(control);
  return element != nullptr && element->visible;
}

void MainWindow::setVisible(ControlId control, bool visible) {
  Element* element = find(control);
  if (element == nullptr || element->row->kind == ControlKind::NonVisual ||
      element->visible == visible)
    return;
  element->visible = visible;
  syncChildWindows();
  invalidate(*element);
}

void MainWindow::setPicture(ControlId control, const Bytes& encodedImage) {
  Element* element = find(control);
  if (element == nullptr || element->row->kind != ControlKind::PictureBox) return;
  element->picture.reset();
  element->pictureSize = {};
  if (std::unique_ptr<Gdiplus::Bitmap> decoded = decodePicture(encodedImage.view())) {
    element->pictureSize = {static_cast<int>(decoded->GetWidth()),
                            static_cast<int>(decoded->GetHeight())};
    element->picture = scaledPicture(*decoded, element->area.right - element->area.left,
                                     element->area.bottom - element->area.top);
  }
  invalidate(*element);
}

Text MainWindow::content(ControlId control) const {
  const Element* element = find(control);
  if (element == nullptr || element->row->kind != ControlKind::EditBox) return {};
  return gbkFromWide(windowText(element->child));
}

void MainWindow::setContent(ControlId control, const Text& content) {
  const Element* element = find(control);
  if (element == nullptr || element->row->kind != ControlKind::EditBox) return;
  SetWindowTextW(element->child, wideFromGbk(content).c_str());
}

int MainWindow::currentPage(ControlId control) const {
  return control == ControlId::Pages ? currentPage_ : 0;
}

void MainWindow::setCurrentPage(ControlId control, int page) {
  if (control != ControlId::Pages || page < 1 || page > windowLayout().pageCount ||
      page == currentPage_)
    return;
  currentPage_ = page;
  syncChildWindows();
  invalidate(*find(ControlId::Pages));
}

MessageAnswer MainWindow::showMessage(const Text& text, MessageKind kind) {
  return showMessageBox(window_, wideFromGbk(text), kind);
}

std::optional<Text> MainWindow::askForSecret(const Text& prompt) {
  std::optional<std::wstring> entered = askSecretInDialog(wideFromGbk(prompt));
  if (!entered) return std::nullopt;
  return gbkFromWide(*entered);
}

void MainWindow::onClick(ControlId control, std::function<void()> handler) {
  if (handler) {
    clickHandlers_[control] = std::move(handler);
  } else {
    clickHandlers_.erase(control);
  }
}

void MainWindow::onCreated(std::function<void()> handler) { createdHandler_ = std::move(handler); }

void MainWindow::onCloseRequest(std::function<void()> handler) {
  closeRequestHandler_ = std::move(handler);
}

void MainWindow::raiseCreated() {
  if (createdHandler_) createdHandler_();
}

void MainWindow::destroyLater() {
  destroying_ = true;
  PostMessageW(window_, kDestroyLater, 0, 0);
}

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
  if (PtInRect(&kMinimiseButton, point)) return {std::nullopt, SkinButton::Minimise};
  if (PtInRect(&kCloseButton, point)) return {std::nullopt, SkinButton::Close};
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
      const RECT whole{0, 0, windowLayout().width, windowLayout().height};
      paintScene(reinterpret_cast<HDC>(wParam), whole);
      return 0;
    }
    case WM_NCHITTEST: {
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(window_, &point);
      // The title area drags the window, except where a control lies.
      if (point.y >= 0 && point.y < windowLayout().titleAreaHeight && hitTest(point) == Hit{})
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
    default:
      break;
  }
  return CallWindowProcW(editDefaultProcedure_, edit, message, wParam, lParam);
}

// ---- Painting ---------------------------------------------------------------------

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
}

void MainWindow::paintScene(HDC dc, const RECT& dirty) {
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, dirty.left, dirty.top, dirty.right, dirty.bottom);
  const WindowLayout& layout = windowLayout();
  if (!background_.empty()) {
    BitBlt(dc, 0, 0, layout.width, layout.height, background_.dc(), 0, 0, SRCCOPY);
  } else {
    HBRUSH ground = CreateSolidBrush(kMissingBackground);
    const RECT whole{0, 0, layout.width, layout.height};
    FillRect(dc, &whole, ground);
    DeleteObject(ground);
  }
  paintTitleArea(dc);
  for (const Element& element : elements_) {
    RECT overlap{};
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
    Gdiplus::Graphics graphics(dc);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
    graphics.DrawImage(titleIcon_.get(), 5, 4, 24, 24);
  }
  const HGDIOBJ previous =
      SelectObject(dc, fonts_.font(layout.titleFace, layout.titlePixelSize, Weight::Regular));
  SetTextColor(dc, colourRef(layout.titleColour));
  SetBkMode(dc, TRANSPARENT);
  RECT title{34, 0, 334, layout.titleAreaHeight};
  const std::wstring text = wideFromUtf8(layout.title);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &title,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  RECT minimise = kMinimiseButton;
  RECT close = kCloseButton;
  DrawTextW(dc, L"—", 1, &minimise, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  DrawTextW(dc, L"×", 1, &close, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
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
      Gdiplus::Graphics graphics(dc);
      graphics.SetClip(gdiplusRect(element.clip));
      const Gdiplus::SolidBrush ground(Gdiplus::Color(kTabGroundAlpha, 255, 255, 255));
      graphics.FillRectangle(&ground, gdiplusRect(element.clip));
      break;
    }
    case ControlKind::PictureBox:
      if (element.picture) {
        Gdiplus::Graphics graphics(dc);
        graphics.SetClip(gdiplusRect(element.clip));
        graphics.DrawImage(element.picture.get(), gdiplusRect(area));
      }
      break;
    case ControlKind::Label:
      SelectObject(dc, element.font);
      SetTextColor(dc, colourRef(row.colour));
      SetBkMode(dc, TRANSPARENT);
      drawCaption(dc, element.caption, area, row.pixelSize);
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
      const int titleLeft = area.left + 8;
      HPEN pen = CreatePen(PS_SOLID, 1, kGroupFrame);
      const HGDIOBJ previousPen = SelectObject(dc, pen);
      MoveToEx(dc, titleLeft - 2, top, nullptr);
      LineTo(dc, area.left, top);
      LineTo(dc, area.left, area.bottom - 1);
      LineTo(dc, area.right - 1, area.bottom - 1);
      LineTo(dc, area.right - 1, top);
      LineTo(dc, std::min(titleLeft + titleSize.cx + 2, static_cast<LONG>(area.right - 1)), top);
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

void MainWindow::paintButton(const DRAWITEMSTRUCT& item) {
  const int id = static_cast<int>(item.CtlID) - kChildIdBase;
  const Element* element = id >= 0 ? find(static_cast<ControlId>(id)) : nullptr;
  if (element == nullptr) return;
  RECT face = item.rcItem;
  const bool down = (item.itemState & ODS_SELECTED) != 0;
  DrawFrameControl(item.hDC, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
  const std::wstring text = windowText(item.hwndItem);
  RECT textArea = item.rcItem;
  if (down) OffsetRect(&textArea, 1, 1);
  const HGDIOBJ previous = SelectObject(item.hDC, element->font);
  SetTextColor(item.hDC, colourRef(element->row->colour));
  SetBkMode(item.hDC, TRANSPARENT);
  DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &textArea,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(item.hDC, previous);
  if ((item.itemState & ODS_FOCUS) != 0) {
    RECT focus = item.rcItem;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(item.hDC, &focus);
  }
}

// ---- Reading back -----------------------------------------------------------------

ControlView MainWindow::view(ControlId control) const {
  ControlView view;
  const Element* element = find(control);
  if (element == nullptr) return view;
  const ControlRow& row = *element->row;
  view.kind = row.kind;
  view.parent = row.parent;
  for (const ControlRow* at = &row; at->parent; at = &layoutRow(*at->parent)) {
    if (*at->parent == ControlId::Pages) view.page = at->page;
  }
  view.visibleFlag = element->visible;
  view.colour = colourRef(row.colour);
  view.pictureSize = element->pictureSize;
  HFONT font = element->font;
  if (element->child != nullptr) {
    // What Windows itself reports of the real control.
    view.handle = element->child;
    GetWindowRect(element->child, &view.area);
    MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&view.area), 2);
    view.caption = windowText(element->child);
    view.shown = (GetWindowLongW(element->child, GWL_STYLE) & WS_VISIBLE) != 0;
    font = reinterpret_cast<HFONT>(SendMessageW(element->child, WM_GETFONT, 0, 0));
  } else {
    view.area = element->area;
    view.caption = element->caption;
    view.shown = row.kind != ControlKind::NonVisual && shown(*element);
  }
  if (row.kind == ControlKind::NonVisual) view.area = element->area;
  const Element* parent = row.parent ? find(*row.parent) : nullptr;
  const POINT origin = parent != nullptr ? POINT{parent->area.left, parent->area.top} : POINT{0, 0};
  view.inParent = view.area;
  OffsetRect(&view.inParent, -origin.x, -origin.y);
  if (font != nullptr) GetObjectW(font, sizeof view.font, &view.font);
  return view;
}

std::size_t MainWindow::heldPictureBytes() const {
  std::size_t total = background_.bytes();
  for (const Element& element : elements_) {
    if (element.picture)
      total +=
          static_cast<std::size_t>(element.picture->GetWidth()) * element.picture->GetHeight() * 4;
  }
  return total;
}

}  // namespace larkbox::win
