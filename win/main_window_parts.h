// What the files of MainWindow (main_window.cpp, main_window_messages.cpp,
// main_window_painting.cpp) share and nothing else needs: one control as the window
// holds it, and the places of the skin's own parts, in the layout's 96-dpi pixels.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <string>

#include "win/main_window.h"

namespace larkbox::win {

// One control of the layout as the window holds it.
struct MainWindow::Element final {
  const ControlRow* row = nullptr;
  RECT layoutArea{};  // window client coordinates at 96 dpi, from the table
  RECT area{};        // window client coordinates as shown: layoutArea at the window's factor
  RECT clip{};        // the area within every parent's area and the window
  bool visible = true;
  bool emphasised = false;  // a label drawn in its row's emphasis colour
  std::wstring caption;     // labels, group titles, button texts
  Bytes pictureFile;        // the encoded picture, kept to redraw at a new size
  int pictureResource = 0;  // the program's own picture it shows; 0 for one it was given
  ShownPicture picture;     // drawn at the area's size, with the picture's own size
  HWND child = nullptr;     // the edit box and the push buttons, once first shown
  HFONT font = nullptr;     // at the window's factor
};

// A posted call: lParam holds a std::function<void()>* the window runs and deletes.
inline constexpr UINT kRunPosted = WM_APP + 1;
// The deferred destruction that destroyLater asks for.
inline constexpr UINT kDestroyLater = WM_APP + 2;
// Child window ids: this plus the control's id.
inline constexpr int kChildIdBase = 1000;

// Lengths of the skin's drawing, at 96 dpi: a group box's title inset and the gap
// around it, the edit box's text margins, a button's focus frame inset.
inline constexpr int kGroupTitleInset = 8;
inline constexpr int kGroupTitleGap = 2;
inline constexpr int kEditTextMargin = 4;
inline constexpr int kFocusInset = 3;

inline COLORREF colourRef(Colour colour) { return RGB(colour.red, colour.green, colour.blue); }
// The colour a control's text is drawn in: its emphasis colour while emphasised.
inline COLORREF textColourOf(const ControlRow& row, bool emphasised) {
  return colourRef(emphasised && row.emphasisColour ? *row.emphasisColour : row.colour);
}
// A colour as a pixel of a MemoryBitmap (0x00RRGGBB).
inline std::uint32_t pixelOf(Colour colour) {
  return (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
}

// A window's text as Windows holds it.
inline std::wstring windowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return text;
}

}  // namespace larkbox::win
