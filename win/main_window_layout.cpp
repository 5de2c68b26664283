// MainWindow at a factor: the window placed on its monitor and moved to another one,
// and everything laid out at the factor (the scene's pictures, the controls' places,
// fonts and pictures; the edit box's own part is in main_window_edit_box.cpp).
#include "win/main_window.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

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

Size MainWindow::windowSize() const {
  const WindowLayout& layout = windowLayout();
  return {scaled(layout.width), scaled(layout.height)};
}

WindowFit MainWindow::fitOn(HMONITOR monitor, unsigned dpi) {
  const WindowLayout& layout = windowLayout();
  return fitWindow({layout.width, layout.height}, static_cast<double>(dpi) / kLayoutDpi,
                   workArea(monitor));
}

void MainWindow::placeOnScreen() {
  dpi_ = windowDpi(window_);
  const WindowFit fit = fitOn(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), dpi_);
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
  const Size size = windowSize();
  buffer_ = MemoryBitmap(size.width, size.height);
  const RECT icon = scaledRect(layout.titleIcon);
  titleIcon_ = keptOrDrawn(LARKBOX_PICTURE_TITLE_ICON, embeddedPicture(LARKBOX_PICTURE_TITLE_ICON),
                           {icon.right - icon.left, icon.bottom - icon.top});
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
  showBackground();
  drawnPictures_.release();
  // The name box's ground is the background beneath it.
  for (Element& element : elements_) {
    if (element.row->kind == ControlKind::EditBox && element.child != nullptr)
      layOutEditBox(element);
  }
  if (!destroyed_) InvalidateRect(window_, nullptr, FALSE);
  if (!drawnUnkept_ || !painted_) return;
  // Laid out anew on the screen (another dpi): what it drew is handed over at once.
  drawnUnkept_ = false;
  keepDrawnPictures();
}

void MainWindow::showPicture(Element& element) {
  if (element.row->kind != ControlKind::PictureBox) return;
  const RECT& area = element.area;
  element.picture = keptOrDrawn(element.pictureResource, element.pictureFile.view(),
                                {area.right - area.left, area.bottom - area.top});
}

// The background, last: as kept, else drawn from the picture decoded while the window
// was built (the first layout, unless a drawing was kept) or from its file.
void MainWindow::showBackground() {
  const Size size = windowSize();
  const DrawnPicture* kept = drawnPictures_.find(size, backgroundKey());
  background_ = kept != nullptr ? coveringFromPixels(kept->pixels, size) : MemoryBitmap();
  const std::unique_ptr<PictureDecoding> decoding = std::move(backgroundDecoding_);
  if (!background_.empty()) return;  // a decoding under way is waited for and dropped
  background_ = decoding ? coveringPicture(decoding->take().get(), size)
                         : coveringPicture(embeddedPicture(LARKBOX_PICTURE_BACKGROUND), size);
  if (!background_.empty()) drawnUnkept_ = true;
}

ShownPicture MainWindow::keptOrDrawn(int resource, std::string_view file, Size size) {
  if (resource == 0) return pictureAtSize(file, size);
  const DrawnPictureKey key = drawnPictureKey(resource, file, size);
  if (const DrawnPicture* kept = drawnPictures_.find(windowSize(), key)) {
    ShownPicture shown = pictureFromPixels(kept->pixels, size, kept->own);
    if (shown) return shown;
  }
  ShownPicture drawn = pictureAtSize(file, size);
  if (drawn) drawnUnkept_ = true;
  return drawn;
}

DrawnPictureKey MainWindow::backgroundKey() const {
  DrawnPictureKey key = backgroundFile_;
  key.shown = windowSize();
  return key;
}

void MainWindow::keepDrawnPictures() {
  const auto bytesOf = [](const void* pixels, std::size_t count) {
    return std::string_view(static_cast<const char*>(pixels), count * sizeof(std::uint32_t));
  };
  std::vector<DrawnPicture> pictures;
  const Size size = windowSize();
  if (!background_.empty()) {
    // The background's own size is not shown anywhere: its drawing's size stands for it.
    pictures.push_back(
        {backgroundKey(), size, 0,
         bytesOf(background_.pixels(), background_.bytes() / sizeof(std::uint32_t))});
  }
  const auto add = [&](int resource, std::string_view file, const ShownPicture& shown) {
    if (resource == 0 || !shown) return;
    pictures.push_back({drawnPictureKey(resource, file, shown.size), shown.own, 0,
                        bytesOf(shown.pixels.data(), shown.pixels.size())});
  };
  add(LARKBOX_PICTURE_TITLE_ICON, embeddedPicture(LARKBOX_PICTURE_TITLE_ICON), titleIcon_);
  for (const Element& element : elements_)
    add(element.pictureResource, element.pictureFile.view(), element.picture);
  drawnPictures_.keep(size, drawnPicturesFile(pictures));
}

}  // namespace larkbox::win
