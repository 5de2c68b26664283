// The window as data: every control with its layout name, kind, place, looks and
// state at start. Both front ends (Qt on Linux, Win32 on Windows) build their window
// from this table and nothing else; tests check each front end against it.
//
// Conventions of the table:
//   - Positions and sizes are pixels, relative to the parent's client area: the
//     window, a page of the tab control, or a group box.
//   - A row's parent comes before it, and rows are in creation order: a later row
//     lies over an earlier one where they overlap (the squad button over the squad
//     plate).
//   - Captions are UTF-8 with CR LF line breaks, exactly as the layout gives them.
//   - Font sizes are pixels; colours are RGB.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "layout/control_id.h"

namespace larkbox {

enum class ControlKind {
  Label,       // text on a transparent ground; clickable
  PictureBox,  // one picture stretched into its rectangle; clickable
  EditBox,     // one text field; clickable
  Button,      // push button with a caption
  GroupBox,    // captioned frame holding other controls
  TabControl,  // numbered pages, one shown at a time
  NonVisual,   // a component with no form, never drawn
};

enum class Face { None, SongTi, YaHei };  // 宋体, 微软雅黑
enum class Weight { Regular, Bold };

// The pictures the layout carries; each front end embeds the files of layout/pictures.
enum class Picture { None, PowerSwitch, OverviewPlate, SquadPlate, ToolsPlate, AboutPlate };

struct Colour final {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(Colour, Colour) = default;
};

struct Rect final {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(Rect, Rect) = default;
};

struct ControlRow final {
  ControlId id;
  std::string_view name;  // the layout name, UTF-8
  ControlKind kind;
  // The window when empty; else a group box, or the tab control (with page).
  std::optional<ControlId> parent;
  int page = 0;  // 1 to 4 on a page of the tab control, else 0
  Rect rect{};
  Face face = Face::None;
  int pixelSize = 0;
  Weight weight = Weight::Regular;
  Colour colour{};
  std::string_view caption{};  // label and button captions, group titles, edit content
  Picture picture = Picture::None;
  bool visibleAtStart = true;
  // A label with columns shows its caption's tab-separated cells on one line, each at
  // the left edge given here (pixels from the label's left), cut at the next one.
  std::span<const int> columns{};
  // The colour a label is drawn in while emphasised (WindowControls::setEmphasised);
  // none: emphasis changes nothing.
  std::optional<Colour> emphasisColour{};
};

// The window itself.
struct WindowLayout final {
  // The size at 96 dpi; each front end scales the whole window and centres it in the
  // screen's work area (layout/window_fit.h).
  int width = 621;
  int height = 742;
  std::string_view title = "云雀盒~v1.0";
  Face titleFace = Face::SongTi;
  int titlePixelSize = 12;
  Colour titleColour{0xFF, 0x50, 0x80};
  int titleAreaHeight = 32;  // the window is dragged by it
  // The title area's icon and title, and the skin's own window buttons left of the
  // power switch (minimise, and close, which makes an ordinary close request) with the
  // glyphs they show in the title's face.
  Rect titleIcon{5, 4, 24, 24};
  Rect titleText{34, 0, 300, 32};
  Rect minimiseButton{526, 6, 22, 20};
  Rect closeButton{550, 6, 22, 20};
  std::string_view minimiseGlyph = "—";
  std::string_view closeGlyph = "×";
  // White grounds at these opacities (of 255) under the name box and the tab control's
  // pages, so that their text stays legible over the dark background picture.
  int nameBoxGroundAlpha = 150;
  int pagesGroundAlpha = 170;
  // The window's colour where the background picture is missing.
  Colour missingBackground{0x20, 0x20, 0x28};
  // Enter in the name box is a click on this control: the look-up starts from the name
  // typed, as the avatar's click starts it.
  ControlId enterInNameBoxClicks = ControlId::Avatar;
  int pageCount = 4;
  int startPage = 3;
  std::array<std::string_view, 4> pageTitles{"战绩总览", "单排", "双排", "组排"};
};

const WindowLayout& windowLayout();

// Every control, in creation order.
std::span<const ControlRow> layoutTable();

// The row of a control; every ControlId has exactly one.
const ControlRow& layoutRow(ControlId id);

// The control with this layout name, if any.
std::optional<ControlId> controlNamed(std::string_view name);

// The caption a control shows at start. The microblog line carries the build's
// microblog address (UTF-8) between its fixed parts; every other caption is the row's.
std::string startCaption(const ControlRow& row, std::string_view microblogUrl);

// Whether clicks on a control of this kind are delivered to handlers.
bool isClickable(ControlKind kind);

}  // namespace larkbox
