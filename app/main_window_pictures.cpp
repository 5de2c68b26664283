// MainWindow's pictures: those it shows from the start, decoded beside the controls,
// the background and title icon read again for a screen of another pixel ratio, and
// what the window holds of them.
#include "app/main_window.h"

#include <QIcon>
#include <utility>

#include "app/controls.h"
#include "app/kept_start_pictures.h"

namespace larkbox::app {
namespace {

// A length in device pixels, rounded as Qt rounds a window's size.
QSize devicePixels(QSizeF logical, qreal ratio) { return (logical * ratio).toSize(); }

}  // namespace

std::future<StartPictures> MainWindow::startDecodingPictures(qreal ratio) {
  return decodeStartPictures(devicePixels(size(), ratio),
                             devicePixels(shown(windowLayout().titleIcon).size(), ratio),
                             &drawnPictures_);
}

void MainWindow::showStartPictures(StartPictures pictures, qreal ratio) {
  picturesRatio_ = ratio;
  // The kept file's bytes are no longer needed; what this start drew is kept after the
  // first paint, from the pixmaps (which share their pixels with the images they were
  // made from), so that putting the file together costs the start nothing.
  drawnPictures_.release();
  picturesToKeep_ = pictures.toKeep;
  windowIcon_ = pictures.windowIcon;
  background_ = QPixmap::fromImage(std::move(pictures.background));
  background_.setDevicePixelRatio(ratio);
  icon_ = QPixmap::fromImage(std::move(pictures.titleIcon));
  icon_.setDevicePixelRatio(ratio);
  if (!pictures.windowIcon.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(pictures.windowIcon)));
  for (const ControlRow& row : layoutTable()) {
    auto* box = row.picture != Picture::None ? qobject_cast<PictureBox*>(control(row.id)) : nullptr;
    if (box != nullptr) box->setPixmap(QPixmap::fromImage(pictures.plates[row.picture]));
  }
}

void MainWindow::loadSkinPictures() {
  const qreal ratio = devicePixelRatioF();
  picturesRatio_ = ratio;
  background_ =
      QPixmap::fromImage(readCoveringPicture(backgroundPicturePath(), devicePixels(size(), ratio)));
  background_.setDevicePixelRatio(ratio);
  icon_ = QPixmap::fromImage(readPictureAtSize(
      titleIconPath(), devicePixels(shown(windowLayout().titleIcon).size(), ratio)));
  icon_.setDevicePixelRatio(ratio);
}

void MainWindow::keepStartPictures() {
  const qreal ratio = picturesRatio_;
  StartPictures pictures;
  pictures.background = background_.toImage();
  pictures.titleIcon = icon_.toImage();
  pictures.windowIcon = windowIcon_;
  for (const ControlRow& row : layoutTable()) {
    auto* box = row.picture != Picture::None ? qobject_cast<PictureBox*>(control(row.id)) : nullptr;
    if (box != nullptr) pictures.plates[row.picture] = box->pixmap().toImage();
  }
  const QSize window = devicePixels(size(), ratio);
  drawnPictures_.keep(
      {window.width(), window.height()},
      keptStartPicturesFile(std::move(pictures), window,
                            devicePixels(shown(windowLayout().titleIcon).size(), ratio)));
}

qint64 MainWindow::heldPictureBytes() const {
  const auto bytes = [](const QPixmap& pixmap) {
    return static_cast<qint64>(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
  };
  qint64 total = bytes(background_) + bytes(icon_);
  for (const PictureBox* box : findChildren<PictureBox*>()) total += bytes(box->pixmap());
  return total;
}

}  // namespace larkbox::app
