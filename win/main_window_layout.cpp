// MainWindow at a factor: the window placed on its monitor and moved to another one,
// and everything laid out at the factor (the scene's pictures, the controls' places,
// fonts and pictures; the edit box's own part is in main_window_edit_box.cpp).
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
  const Rect shown =
      larkbox::scaledRect({layoutRect.left, layoutRect.top, layoutRect.right - layoutRect.left,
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
  const WindowFit fit = fitWindow({layout.width, layout.height}, wanted,
                                  workArea(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY)));
  layOut(fit.factor);
  SetWindowPos(window_, nullptr, fit.frame.left, fit.frame.top, fit.frame.width, fit.frame.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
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
    element.font =
        row.face != Face::None ? scaledFont(row.face, row.pixelSize, row.weight) : nullptr;
    showPicture(element);
    if (element.child == nullptr) continue;
    const RECT& area = element.area;
    SetWindowPos(element.child, nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(element.child, WM_SETFONT, reinterpret_cast<WPARAM>(element.font), FALSE);
  }
  // The background last: the first layout takes the one decoded while the window was
  // built (the constructor began it), a later one draws it again from its file.
  if (backgroundDecoding_) {
    background_ = coveringPicture(backgroundDecoding_->take().get(), size);
    backgroundDecoding_.reset();
  } else {
    background_ = coveringPicture(embeddedPicture(LARKBOX_PICTURE_BACKGROUND), size);
  }
  // The name box's ground is the background beneath it.
  for (Element& element : elements_) {
    if (element.row->kind == ControlKind::EditBox && element.child != nullptr)
      layOutEditBox(element);
  }
  if (!destroyed_) InvalidateRect(window_, nullptr, FALSE);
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
