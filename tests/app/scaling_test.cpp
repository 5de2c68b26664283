// The Qt window on a scaled or a small screen, offscreen, with the screen and scale
// factor its CTest entry gives (tests/app/CMakeLists.txt): QT_SCALE_FACTOR 1.5 and 2 on
// a 2560 x 1600 screen, and a screen at 1 whose available area does not hold the
// window. LARKBOX_EXPECTED_WINDOW is the window's size in device pixels for the case;
// everything else follows from the layout table at the window's factor. With
// LARKBOX_SCREENSHOT set, the window as drawn is written to that PNG file.
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/controls.h"
#include "app/main_window.h"
#include "app/picture_loading.h"
#include "layout/layout.h"
#include "layout/window_fit.h"
#include "stats/lookup_session.h"
#include "tests/app/offline_constants.h"

using larkbox::ControlId;
using larkbox::ControlRow;
using larkbox::app::MainWindow;

namespace {

QSize expectedWindow() {
  const QStringList parts = qEnvironmentVariable("LARKBOX_EXPECTED_WINDOW").split(QChar(u'x'));
  return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

// Whether the image holds the picture exactly, at the place or a device pixel off it
// (a place of the layout may fall between two device pixels).
bool holdsAround(const QImage& image, const QImage& picture, QPoint place) {
  const QImage wanted = picture.convertToFormat(QImage::Format_RGB32);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const QRect area(place + QPoint(dx, dy), wanted.size());
      if (image.copy(area).convertToFormat(QImage::Format_RGB32) == wanted) return true;
    }
  }
  return false;
}

}  // namespace

class ScalingTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window_ = std::make_unique<MainWindow>(larkbox::offlineConstants().microblogUrl);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void cleanup() { window_.reset(); }

  // The window covers the device pixels the case gives, centred in the available area.
  void theWindowsSizeAndPlace() {
    const QImage shot = window_->grab().toImage();
    QCOMPARE(shot.size(), expectedWindow());
    const QRect available = window_->screen()->availableGeometry();
    const QRect frame = window_->frameGeometry();
    QVERIFY2(available.contains(frame), "the whole window lies in the available area");
    QVERIFY(std::abs((frame.left() - available.left()) - (available.right() - frame.right())) <= 1);
    QVERIFY(std::abs((frame.top() - available.top()) - (available.bottom() - frame.bottom())) <= 1);
    if (const QString file = qEnvironmentVariable("LARKBOX_SCREENSHOT"); !file.isEmpty())
      QVERIFY(shot.save(file));
  }

  // Every control at the window's factor (1 where the screen holds the window), each
  // rectangle within a pixel, each font at the table's size times the factor.
  void everyControlIsTheTablesRectangleTimesTheFactor() {
    const double f = window_->scale();
    QCOMPARE(
        larkbox::scaledLength(larkbox::windowLayout().height, f) * window_->devicePixelRatioF(),
        qreal(expectedWindow().height()));
    for (const ControlRow& row : larkbox::layoutTable()) {
      const QWidget* control = window_->controlWidget(row.id);
      if (control == nullptr) continue;
      const QRect shown = control->geometry();
      const QByteArray what = QByteArray(row.name.data(), qsizetype(row.name.size()));
      QVERIFY2(std::abs(shown.x() - row.rect.left * f) <= 1, what);
      QVERIFY2(std::abs(shown.y() - row.rect.top * f) <= 1, what);
      QVERIFY2(std::abs(shown.width() - row.rect.width * f) <= 1, what);
      QVERIFY2(std::abs(shown.height() - row.rect.height * f) <= 1, what);
      if (row.face != larkbox::Face::None)
        QCOMPARE(control->font().pixelSize(), larkbox::scaledLength(row.pixelSize, f));
    }
  }

  // The background and the title icon are read from their files for the device pixels
  // they cover and drawn one to one, never a smaller copy enlarged.
  void theSkinsPicturesAreReadForTheDevicePixels() {
    const qreal ratio = window_->devicePixelRatioF();
    const double f = window_->scale();
    QImage shot = window_->grab().toImage();
    shot.setDevicePixelRatio(1);  // compared pixel for pixel
    // The title area between the title and the skin's buttons shows the background.
    const QImage cover =
        larkbox::app::readCoveringPicture(larkbox::app::backgroundPicturePath(), shot.size());
    const QRect empty = QRectF(QPointF(340, 2) * f * ratio, QSizeF(170, 26) * f * ratio).toRect();
    QCOMPARE(shot.copy(empty).convertToFormat(QImage::Format_RGB32),
             cover.copy(empty).convertToFormat(QImage::Format_RGB32));
    // The icon in its 24 x 24 place, from the 48 x 48 file.
    const larkbox::Rect place = larkbox::scaledRect({5, 4, 24, 24}, f);
    const QSize iconPixels = (QSizeF(place.width, place.height) * ratio).toSize();
    const QPoint iconAt = (QPointF(place.left, place.top) * ratio).toPoint();
    const QImage icon = larkbox::app::readPictureAtSize(larkbox::app::titleIconPath(), iconPixels);
    QVERIFY(holdsAround(shot, icon, iconAt));
    if (iconPixels.width() > 24) {
      // What an enlarged 96-dpi copy would have shown instead.
      const QImage enlarged =
          larkbox::app::readPictureAtSize(larkbox::app::titleIconPath(), QSize(24, 24))
              .scaled(iconPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      QVERIFY(!holdsAround(shot, enlarged, iconAt));
    }
  }

 private:
  std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(ScalingTest)
#include "scaling_test.moc"
