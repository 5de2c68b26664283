// MainWindow at a factor: the window placed on its monitor and moved to another one,
// and everything laid out at the factor (the scene's pictures, the controls' places,
// fonts and pictures, the edit box's ground).
#include "win/main_window.h"

#include <algorithm>
#include <utility>

#include "layout/window_fit.h"
#include "win/display_scale.h"
#include "win/main_window_parts.h"
#include "win/pictures.h"
#include "win/resource_ids.h"

namespace larkbox::win {
namespace {

RECT intersection(const RECT& a, const RECT& b) {
  RECT result{};
  IntersectRect(&result, &a, &b);
  return result;
}

}  // namespace

int MainWindow::scaled(int length) const { return scaledLength(length, scale_); }

RECT MainWindow::scaledRect(const RECT& layoutRect) const {
  const Rect shown = larkbox::scaledRect({layoutRect.left, layoutRect.top,
                                          layoutRect.right - layoutRect.left,
                                          layoutRect.bottom - layoutRect.top},
                                         scale_);
  return {shown.left, shown.top, shown.left + shown.width, shown.top + shown.height};
}

RECT MainWindow::scaledRect(const Rect& layoutRect) const {
  return scaledRect(RECT{layoutRect.left, layoutRect.top, layoutRect.left + layoutRect.width,
                         layoutRect.top + layoutRect.height});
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
  const RECT icon = scaledRect(layout.titleIcon);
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

void MainWindow::showPicture(Element& element) {
  if (element.row->kind != ControlKind::PictureBox) return;
  const RECT& area = element.area;
  ShownPicture shown =
      pictureAtSize(element.pictureFile.view(), {area.right - area.left, area.bottom - area.top});
  element.picture = std::move(shown.bitmap);
  element.pictureSize = element.picture ? shown.own : Size{};
}

}  // namespace larkbox::win
