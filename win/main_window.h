// The program's one window on Windows: a frameless, skinned Win32 window built from the
// layout table and nothing else. The handlers reach it through WindowControls by typed
// control id; the window itself knows nothing of look-ups or presets.
//
// Labels, picture boxes, group boxes and the tab control's pages are drawn by the
// window itself, in table order over the background, into one back buffer (so a label's
// ground is whatever lies beneath it, and nothing flickers). The edit box is a real
// EDIT control and the push buttons real BUTTON controls (owner-drawn, for the layout's
// text colour), so the keyboard, the caret and the clipboard work as everywhere else.
//
// Scale: the table is in 96-dpi pixels; the window shows all of it at one factor, the
// monitor's dpi / 96 lowered just enough for the window to fit the work area
// (layout/window_fit.h): every rectangle, the title area, the skin's buttons, the font
// sizes, and the pictures, each drawn from its own file at the size it is shown. The
// window starts centred in the primary monitor's work area; when Windows moves it to a
// monitor of another dpi (WM_DPICHANGED) it goes to the rectangle Windows suggests and
// lays itself out again, its factor changed in proportion to the dpi.
//
// The window's files: main_window.cpp builds it and implements WindowControls,
// main_window_messages.cpp its messages and input, main_window_layout.cpp its layout at
// a factor, main_window_painting.cpp its painting, main_window_edit_box.cpp the name
// box's subclass.
//
// Clicks: a left press and a release inside the same control run the handler bound to
// the control's id at that moment. The topmost control under the pointer takes the
// press, so the squad button over its plate takes its clicks and the plate's rim does
// nothing. The window is dragged by its title area (outside controls). Enter in the
// name box is a click on the avatar (WindowLayout::enterInNameBoxClicks).
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "layout/drawn_picture_cache.h"
#include "layout/layout.h"
#include "layout/picture_fit.h"
#include "layout/window_controls.h"
#include "layout/window_events.h"
#include "layout/window_fit.h"
#include "win/fonts.h"
#include "win/memory_bitmap.h"
#include "win/pictures.h"

namespace larkbox::win {

// A window that could not be built.
class WindowError final : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the window shows of one control, as tests read it back. Real child windows are
// read from Windows itself (rectangle, text, visibility, font).
struct ControlView final {
  ControlKind kind = ControlKind::NonVisual;
  std::optional<ControlId> parent;
  int page = 0;              // the page of Tab it lies on (through its group), else 0
  RECT area{};               // window client coordinates, as shown (scaled)
  RECT inParent{};           // relative to its parent's area, as shown
  std::wstring caption;      // label caption, button text, group title, edit content
  bool visibleFlag = false;  // its own visibility, as WindowControls::visible reads it
  bool shown = false;        // drawn now: itself, its parents and its page
  HWND handle = nullptr;     // the real child window of an edit box or button
  LOGFONTW font{};           // the font it draws its text in; empty face when none
  COLORREF colour = 0;       // its text colour
  Size pictureSize{};        // the decoded picture's own size, 0 x 0 when none
  Size shownPictureSize{};   // the size it is drawn at (the area's), 0 x 0 when none
};

class MainWindow final : public EventBoundWindow {
 public:
  // Builds the window hidden, with every control of the layout. The microblog address
  // (GBK) goes into the about page's line. The pictures it draws from its own files are
  // kept in the store and read back from it at the next start (drawn_picture_cache.h);
  // with none, they are drawn at every start. Throws WindowError when Windows refuses
  // the window. GDI+ must be running for the pictures (a GdiplusSession).
  explicit MainWindow(const Text& microblogUrl, WindowFileStore store = {});
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // WindowControls. Controls of another kind read as empty / false / 0 and ignore writes.
  Text caption(ControlId control) const override;
  void setCaption(ControlId control, const Text& caption) override;
  bool emphasised(ControlId control) const override;
  void setEmphasised(ControlId control, bool emphasised) override;
  bool visible(ControlId control) const override;
  void setVisible(ControlId control, bool visible) override;
  void setPicture(ControlId control, const Bytes& encodedImage) override;
  Text content(ControlId control) const override;
  void setContent(ControlId control, const Text& content) override;
  int currentPage(ControlId control) const override;
  void setCurrentPage(ControlId control, int page) override;
  MessageAnswer showMessage(const Text& text, MessageKind kind) override;
  std::optional<Text> askForSecret(const Text& prompt) override;
  void destroyLater() override;
  void post(std::function<void()> call) override;
  void setBusy(bool busy) override;

  // Runs call once, from the message loop, after the window's first paint (at once when
  // that has already happened).
  void afterFirstPaint(std::function<void()> call);
  void show();
  // Runs the message loop on this thread until the window has been destroyed (or a
  // quit message arrives, which is posted again for the caller's loop).
  void runUntilDestroyed();
  bool destroyed() const { return destroyed_; }
  // Whether the busy cursor is set.
  bool busy() const { return busy_; }

  HWND handle() const { return window_; }
  // The factor the 96-dpi layout is shown at.
  double scale() const { return scale_; }
  // What the window shows of a control; every ControlId has one.
  ControlView view(ControlId control) const;
  // Bytes of the decoded pictures the window holds: the background and every picture
  // box's picture, at the size they are kept in.
  std::size_t heldPictureBytes() const;

 private:
  struct Element;
  enum class SkinButton { None, Minimise, Close };
  struct Hit {
    std::optional<std::size_t> element;  // index into elements_
    SkinButton skin = SkinButton::None;
    friend bool operator==(const Hit&, const Hit&) = default;
  };

  // The window's messages (main_window_messages.cpp): the procedure hands each to
  // handle, which forwards it to the member named after what it does.
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void printClient(HDC dc);
  LRESULT frameHitTest(POINT screenPoint) const;
  bool setBusyCursor() const;
  bool command(WPARAM wParam);
  void closeRequested();
  void runPosted(LPARAM call);
  void destroying();

  // The name box, an EDIT control subclassed for the skin (main_window_edit_box.cpp):
  // its frame and bands in the box's ground, its clicks, and Enter as a click on the
  // control WindowLayout names.
  static LRESULT CALLBACK editProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleEdit(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
  void subclassEditBox(HWND edit);
  void editClientArea(RECT& client) const;
  void paintEditFrame(HWND edit);
  void editReleased(HWND edit, LPARAM lParam);
  LRESULT editColours(HDC dc);
  void layOutEditBox(Element& element);
  void makeEditGround(const Element& element);

  void createControls(const Text& microblogUrl);
  bool createChildWindow(Element& element);
  // Shows the whole window at this factor: the scene's pictures, every control's
  // rectangle, font and picture, the child windows. The window's own size and place
  // are the caller's.
  void layOut(double factor);
  void showPicture(Element& element);
  void showBackground();
  // A picture of the program's own (resource 0: one the window was given) at this
  // size: as kept from an earlier start, else drawn from its file.
  ShownPicture keptOrDrawn(int resource, std::string_view file, Size size);
  DrawnPictureKey backgroundKey() const;
  // Hands the pictures shown now to the cache, in place of what it kept for this size.
  void keepDrawnPictures();
  // The window's fit on a monitor of this dpi.
  static WindowFit fitOn(HMONITOR monitor, unsigned dpi);
  Size windowSize() const;
  void placeOnScreen();
  void dpiChanged(unsigned dpi, const RECT& suggested);
  int scaled(int length) const;
  RECT scaledRect(const RECT& layoutRect) const;
  RECT scaledRect(const Rect& layoutRect) const;
  HFONT scaledFont(Face face, int pixelSize, Weight weight);

  Element* find(ControlId id);
  const Element* find(ControlId id) const;
  bool shown(const Element& element) const;
  // Shows the child windows of the controls shown now and hides the others, making
  // those shown for the first time; false when one of them cannot be made.
  bool syncChildWindows();
  void invalidate(const Element& element);

  Hit hitTest(POINT point) const;
  void pressed(POINT point);
  void released(POINT point);

  void paint();
  void paintScene(HDC dc, const RECT& dirty);
  void paintElement(HDC dc, const Element& element);
  void paintTitleArea(HDC dc);
  void paintButton(const DRAWITEMSTRUCT& item);

  HWND window_ = nullptr;
  unsigned dpi_ = 96;              // the dpi the window is laid out for
  double scale_ = 1.0;             // the factor the layout is shown at: dpi_ / 96, or less to fit
  std::vector<Element> elements_;  // in table order
  std::map<ControlId, std::size_t> byId_;
  int currentPage_ = 0;
  FontSet fonts_;

  // The pictures drawn at earlier starts, and whether the window has drawn some of its
  // own since it last handed them to be kept (which waits for the first paint).
  DrawnPictureCache drawnPictures_;
  bool drawnUnkept_ = false;
  // The background file's key at no size: its length and CRC, taken once.
  DrawnPictureKey backgroundFile_;
  // The background picture cut and scaled to the window; empty when missing.
  MemoryBitmap background_;
  // Its file decoded while the window is built, for the first layout, when no drawing
  // of it is kept for the size the window will have (the constructor looks first).
  std::unique_ptr<PictureDecoding> backgroundDecoding_;
  // The title icon at the size it is shown.
  ShownPicture titleIcon_;
  // The back buffer the whole scene is painted into before it reaches the screen.
  MemoryBitmap buffer_;

  // The edit box's ground: the background under it, lightened as the Qt window's
  // translucent white ground shows it, drawn by the EDIT control as a pattern brush.
  MemoryBitmap editGround_;
  HBRUSH editGroundBrush_ = nullptr;
  WNDPROC editDefaultProcedure_ = nullptr;
  int editTextInset_ = 0;  // the band above and below the text line
  bool editPressed_ = false;

  Hit pressed_;
  bool pressing_ = false;
  bool destroying_ = false;
  bool destroyed_ = false;
  bool painted_ = false;
  std::function<void()> afterFirstPaint_;
  bool busy_ = false;
  // Posted calls are taken until the window is destroyed; the lock keeps a worker's
  // post from slipping between the last drain of the queue and the window's end.
  std::mutex postLock_;
  bool takingPosts_ = true;
};

}  // namespace larkbox::win
