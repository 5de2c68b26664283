#include "win/main_window.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "layout/window_fit.h"
#include "text/gbk.h"
#include "win/display_scale.h"
#include "win/main_window_parts.h"
#include "win/message_boxes.h"
#include "win/pictures.h"
#include "win/resource_ids.h"
#include "win/wide_text.h"

namespace larkbox::win {
namespace {

constexpr wchar_t kWindowClass[] = L"LarkboxMainWindow";

// The edit box's ground: white at this opacity (of 255) over the scene, so the caption
// stays legible.
constexpr int kEditGroundAlpha = 150;

RECT rectFrom(const Rect& rect, int left, int top) {
  return {left + rect.left, top + rect.top, left + rect.left + rect.width,
          top + rect.top + rect.height};
}

RECT intersection(const RECT& a, const RECT& b) {
  RECT result{};
  IntersectRect(&result, &a, &b);
  return result;
}

bool hasChildWindow(ControlKind kind) {
  return kind == ControlKind::EditBox || kind == ControlKind::Button;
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
  // Made on the primary monitor, so that it is that monitor's dpi the window reads;
  // placeOnScreen then scales it and centres it in the work area.
  const Rect primary = workArea(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
  // A top-level window of its own: frameless (WS_POPUP), with a system menu and a
  // minimise command for the task bar, shown in the task bar under its title.
  window_ = CreateWindowExW(WS_EX_APPWINDOW, kWindowClass, wideFromUtf8(layout.title).c_str(),
                            WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                            primary.left, primary.top, layout.width, layout.height, nullptr,
                            nullptr, instance, this);
  if (window_ == nullptr) {
    throw WindowError("the main window cannot be created (error " + std::to_string(GetLastError()) +
                      ")");
  }
  createControls(microblogUrl);
  placeOnScreen();
}

MainWindow::~MainWindow() {
  if (!destroyed_ && window_ != nullptr) DestroyWindow(window_);
  if (editGroundBrush_ != nullptr) DeleteObject(editGroundBrush_);
}

// ---- Building ---------------------------------------------------------------------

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
    // control (whose pages fill it).
    const Element* parent = row.parent ? find(*row.parent) : nullptr;
    const RECT parentArea = parent != nullptr ? parent->layoutArea : wholeWindow;
    element.layoutArea = rectFrom(row.rect, parentArea.left, parentArea.top);
    element.visible = row.visibleAtStart && row.kind != ControlKind::NonVisual;
    element.caption = wideFromUtf8(startCaption(row, microblog));
    if (row.picture != Picture::None)
      element.pictureFile = Bytes(std::string(embeddedPicture(pictureResource(row.picture))));
    if (hasChildWindow(row.kind)) createChildWindow(element);
  }
  currentPage_ = layout.startPage;
  syncChildWindows();
}

void MainWindow::createChildWindow(Element& element) {
  const ControlRow& row = *element.row;
  const bool edit = row.kind == ControlKind::EditBox;
  // Placed, sized and given its font by layOut; shown or hidden by syncChildWindows,
  // with the page it lies on.
  const DWORD style = WS_CHILD | (edit ? ES_LEFT | ES_AUTOHSCROLL : BS_OWNERDRAW);
  element.child = CreateWindowExW(
      0, edit ? L"EDIT" : L"BUTTON", element.caption.c_str(), style, 0, 0, 0, 0, window_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kChildIdBase + static_cast<int>(row.id))),
      GetModuleHandleW(nullptr), nullptr);
  if (element.child == nullptr) {
    throw WindowError("a control cannot be created (error " + std::to_string(GetLastError()) + ")");
  }
  if (!edit) return;
  SetWindowLongPtrW(element.child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  editDefaultProcedure_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      element.child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::editProcedure)));
}

// ---- Scale --------------------------------------------------------------------------

int MainWindow::scaled(int length) const { return scaledLength(length, scale_); }

RECT MainWindow::scaledRect(const RECT& layoutRect) const {
  const Rect shown = larkbox::scaledRect({layoutRect.left, layoutRect.top,
                                          layoutRect.right - layoutRect.left,
                                          layoutRect.bottom - layoutRect.top},
                                         scale_);
  return {shown.left, shown.top, shown.left + shown.width, shown.top + shown.height};
}

HFONT MainWindow::scaledFont(Face face, int pixelSize, Weight weight) {
  return fonts_.font(face, std::max(1, scaled(pixelSize)), weight);
}

void MainWindow::placeOnScreen() {
  const WindowLayout& layout = windowLayout();
  dpi_ = windowDpi(window_);
  const double wanted = static_cast<double>(dpi_) / kLayoutDpi;
  const WindowFit fit =
      fitWindow({layout.width, layout.height}, wanted,
                workArea(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY)));
  layOut(fit.factor);
  SetWindowPos(window_, nullptr, fit.frame.left, fit.frame.top, fit.frame.width,
               fit.frame.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::dpiChanged(unsigned dpi, const RECT& suggested) {
  // Windows suggests the window's rectangle on the new monitor: its size in proportion
  // to the dpi. The factor changes in the same proportion (so a window scaled down to
  // fit a small screen stays so), and the window goes where Windows suggests.
  if (dpi == 0 || dpi == dpi_) return;
  const WindowLayout& layout = windowLayout();
  const double factor = scale_ * dpi / dpi_;
  dpi_ = dpi;
  layOut(factor);
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, scaled(layout.width),
               scaled(layout.height), SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::layOut(double factor) {
  scale_ = factor;
  const WindowLayout& layout = windowLayout();
  const Size size{scaled(layout.width), scaled(layout.height)};
  buffer_ = MemoryBitmap(size.width, size.height);
  background_ = coveringPicture(embeddedPicture(LARKBOX_PICTURE_BACKGROUND), size);
  const RECT icon = scaledRect(kTitleIcon);
  titleIcon_ = pictureAtSize(embeddedPicture(LARKBOX_PICTURE_TITLE_ICON),
                             {icon.right - icon.left, icon.bottom - icon.top})
                   .bitmap;
  const RECT wholeWindow{0, 0, size.width, size.height};
  for (Element& element : elements_) {
    const ControlRow& row = *element.row;
    // A child is clipped by every parent; parents come first in the table.
    const Element* parent = row.parent ? find(*row.parent) : nullptr;
    element.area = scaledRect(element.layoutArea);
    element.clip = intersection(element.area, parent != nullptr ? parent->clip : wholeWindow);
    element.font = row.face != Face::None ? scaledFont(row.face, row.pixelSize, row.weight) : nullptr;
    showPicture(element);
    if (element.child == nullptr) continue;
    const RECT& area = element.area;
    SetWindowPos(element.child, nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(element.child, WM_SETFONT, reinterpret_cast<WPARAM>(element.font), FALSE);
    if (row.kind == ControlKind::EditBox) layOutEditBox(element);
  }
  if (!destroyed_) InvalidateRect(window_, nullptr, FALSE);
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
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int windowX = element.area.left + x;
      const int windowY = element.area.top + y;
      std::uint32_t beneath = pixelOf(kMissingBackground);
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

void MainWindow::showPicture(Element& element) {
  if (element.row->kind != ControlKind::PictureBox) return;
  const RECT& area = element.area;
  ShownPicture shown =
      pictureAtSize(element.pictureFile.view(), {area.right - area.left, area.bottom - area.top});
  element.picture = std::move(shown.bitmap);
  element.pictureSize = element.picture ? shown.own : Size{};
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
  // The file is kept, so that the picture is drawn from it again at a new scale.
  element->pictureFile = encodedImage;
  showPicture(*element);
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
  return showMessageBox(wideFromGbk(text), kind);
}

std::optional<Text> MainWindow::askForSecret(const Text& prompt) {
  std::optional<std::wstring> entered = askSecretInDialog(window_, wideFromGbk(prompt));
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
  if (element->picture) {
    view.shownPictureSize = {static_cast<int>(element->picture->GetWidth()),
                             static_cast<int>(element->picture->GetHeight())};
  }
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
