#include "win/main_window.h"

#include <span>
#include <string>
#include <utility>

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

// Moves a parent-relative rectangle to the parent's corner and turns width and height into right
// and bottom edges. With left 10, top 5, width 80, height 30 in a parent at (20, 100), the result
// is {30, 105, 110, 135}.
RECT rectFrom(const Rect& rect, int left, int top) {
  return {left + rect.left, top + rect.top, left + rect.left + rect.width,
          top + rect.top + rect.height};
}

// The other kinds have no HWND, so a null Element::child means the window draws the control
// itself.
bool hasChildWindow(ControlKind kind) {
  return kind == ControlKind::EditBox || kind == ControlKind::Button;
}

ATOM registerWindowClass(HINSTANCE instance, WNDPROC procedure) {
  // The static initialiser runs once per process, so a second window reuses the atom and later
  // arguments are ignored. A failed registration is remembered as 0 as well.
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
    // LoadIconW gives the standard large size, so the caption-size icon is requested explicitly
    // with the system's small icon metrics.
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(LARKBOX_ICON),
                                                        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    return RegisterClassExW(&windowClass);
  }();
  return atom;
}

}  // namespace

MainWindow::MainWindow(const Text& microblogUrl, WindowFileStore store)
    : drawnPictures_(std::move(store)),
      backgroundFile_(drawnPictureKey(LARKBOX_PICTURE_BACKGROUND,
                                      embeddedPicture(LARKBOX_PICTURE_BACKGROUND), {})) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (registerWindowClass(instance, &MainWindow::windowProcedure) == 0) {
    throw WindowError("the window class cannot be registered (error " +
                      std::to_string(GetLastError()) + ")");
  }
  const WindowLayout& layout = windowLayout();
  // Made on the primary monitor, so that it is that monitor's dpi the window reads;
  // placeOnScreen then scales it and centres it in the work area.
  const HMONITOR primaryMonitor = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  const Rect primary = workArea(primaryMonitor);
  // The background takes as long to decode as the window to build, so it is decoded
  // meanwhile, unless a drawing of it is kept for the size the window will have (the
  // system's dpi stands in for the window's, which it nearly always is). Looking for
  // one here rather than on that thread: a thread costs more memory than the look.
  const WindowFit expected = fitOn(primaryMonitor, windowDpi(nullptr));
  DrawnPictureKey background = backgroundFile_;
  background.shown = {scaledLength(layout.width, expected.factor),
                      scaledLength(layout.height, expected.factor)};
  if (drawnPictures_.find(background.shown, background) == nullptr) {
    backgroundDecoding_ =
        std::make_unique<PictureDecoding>(embeddedPicture(LARKBOX_PICTURE_BACKGROUND));
  }
  // A top-level window of its own: frameless (WS_POPUP), with a system menu and a
  // minimise command for the task bar, shown in the task bar under its title.
  window_ =
      CreateWindowExW(WS_EX_APPWINDOW, kWindowClass, wideFromUtf8(layout.title).c_str(),
                      WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, primary.left,
                      primary.top, layout.width, layout.height, nullptr, nullptr, instance, this);
  if (window_ == nullptr) {
    throw WindowError("the main window cannot be created (error " + std::to_string(GetLastError()) +
                      ")");
  }
  createControls(microblogUrl);
  placeOnScreen();
  if (!syncChildWindows()) {
    throw WindowError("a control cannot be created (error " + std::to_string(GetLastError()) + ")");
  }
}

MainWindow::~MainWindow() {
  // The window goes before the brush, because the edit box paints its ground with that brush while
  // it exists. A window that has already been destroyed is not destroyed again.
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
    if (row.picture != Picture::None) {
      element.pictureResource = pictureResource(row.picture);
      element.pictureFile = Bytes(std::string(embeddedPicture(element.pictureResource)));
    }
  }
  currentPage_ = layout.startPage;
}

bool MainWindow::createChildWindow(Element& element) {
  const ControlRow& row = *element.row;
  const bool edit = row.kind == ControlKind::EditBox;
  // Made hidden at its place, size and font at the window's factor (layOut moves it at
  // another); syncChildWindows shows and hides it with the page it lies on.
  const DWORD style = WS_CHILD | (edit ? ES_LEFT | ES_AUTOHSCROLL : BS_OWNERDRAW);
  const RECT& area = element.area;
  element.child = CreateWindowExW(
      0, edit ? L"EDIT" : L"BUTTON", element.caption.c_str(), style, area.left, area.top,
      area.right - area.left, area.bottom - area.top, window_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kChildIdBase + static_cast<int>(row.id))),
      GetModuleHandleW(nullptr), nullptr);
  if (element.child == nullptr) return false;
  SendMessageW(element.child, WM_SETFONT, reinterpret_cast<WPARAM>(element.font), FALSE);
  if (edit) {
    subclassEditBox(element.child);
    layOutEditBox(element);
  }
  return true;
}

// ---- State ------------------------------------------------------------------------

MainWindow::Element* MainWindow::find(ControlId id) {
  // The map holds indices into elements_. An id without an entry gives null, which callers treat
  // as a control to ignore.
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : &elements_[found->second];
}

const MainWindow::Element* MainWindow::find(ControlId id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : &elements_[found->second];
}

bool MainWindow::shown(const Element& element) const {
  // Climbs from the element to the top, and one hidden ancestor is enough to hide it. The page is
  // compared only at the level directly under Pages: a button in a group on page 2 is hidden on
  // page 1 because its group fails the test, whatever the button's own row says.
  for (const Element* at = &element; at != nullptr;) {
    if (!at->visible) return false;
    const ControlRow& row = *at->row;
    if (!row.parent) return true;
    if (*row.parent == ControlId::Pages && row.page != currentPage_) return false;
    at = find(*row.parent);
  }
  return true;
}

bool MainWindow::syncChildWindows() {
  bool made = true;
  for (Element& element : elements_) {
    if (!hasChildWindow(element.row->kind)) continue;
    const bool show = shown(element);
    // A control is made the first time it is shown: a page's buttons cost the start
    // nothing until the page is opened. One that cannot be made is tried again at the
    // next call.
    if (element.child == nullptr && (!show || !createChildWindow(element))) {
      made = made && !show;
      continue;
    }
    const bool showing = (GetWindowLongW(element.child, GWL_STYLE) & WS_VISIBLE) != 0;
    if (show != showing) ShowWindow(element.child, show ? SW_SHOWNA : SW_HIDE);
  }
  return made;
}

void MainWindow::invalidate(const Element& element) {
  // Uses the clipped rectangle, so parts cut off by a parent are not repainted. FALSE skips
  // background erasing, as painting covers the ground itself.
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

bool MainWindow::emphasised(ControlId control) const {
  const Element* element = find(control);
  return element != nullptr && element->emphasised;
}

void MainWindow::setEmphasised(ControlId control, bool emphasised) {
  Element* element = find(control);
  // A label without an emphasis colour in its row cannot be emphasised, and setting the present
  // state again causes no repaint.
  if (element == nullptr || element->row->kind != ControlKind::Label ||
      !element->row->emphasisColour || element->emphasised == emphasised)
    return;
  element->emphasised = emphasised;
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
  // Syncs all child windows, not just this one, because hiding a group also hides the edit boxes
  // and buttons inside it.
  syncChildWindows();
  invalidate(*element);
}

void MainWindow::setPicture(ControlId control, const Bytes& encodedImage) {
  Element* element = find(control);
  if (element == nullptr || element->row->kind != ControlKind::PictureBox) return;
  // The file is kept, so that the picture is drawn from it again at a new scale.
  element->pictureFile = encodedImage;
  element->pictureResource = 0;
  showPicture(*element);
  invalidate(*element);
}

Text MainWindow::content(ControlId control) const {
  const Element* element = find(control);
  if (element == nullptr || element->row->kind != ControlKind::EditBox) return {};
  // Read from the control because the user may have typed; element->caption still holds the
  // starting text.
  return gbkFromWide(windowText(element->child));
}

void MainWindow::setContent(ControlId control, const Text& content) {
  const Element* element = find(control);
  if (element == nullptr || element->row->kind != ControlKind::EditBox) return;
  SetWindowTextW(element->child, wideFromGbk(content).c_str());
}

int MainWindow::currentPage(ControlId control) const {
  // Pages count from 1, so 0 is free to mean a control without pages.
  return control == ControlId::Pages ? currentPage_ : 0;
}

void MainWindow::setCurrentPage(ControlId control, int page) {
  // With a pageCount of 3, pages 0 and 4 are ignored and the current page stays.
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
  std::optional<std::wstring> entered = askSecretInDialog(window_, wideFromGbk(prompt));
  // No value means the dialog returned none, which stays distinct from an empty entry.
  if (!entered) return std::nullopt;
  return gbkFromWide(*entered);
}

void MainWindow::destroyLater() {
  // The flag is set at once, but the window lives on until the posted message is handled, so a
  // handler may call this and still return through the window's code.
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
  view.colour = textColourOf(row, element->emphasised);
  if (element->picture) {
    view.pictureSize = element->picture.own;
    view.shownPictureSize = element->picture.size;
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
    total += element.picture.pixels.size() * sizeof(std::uint32_t);
  }
  return total;
}

}  // namespace larkbox::win
