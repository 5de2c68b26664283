// The background scene.
#include "tools/draw_pictures/drawings.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <vector>

namespace larkbox::pictures {
namespace {

// Background: a dim corridor running away from the viewer, a hooded figure in its
// middle with a red scarf over the lower face.

void drawCorridor(QPainter& p, QSize size) {
  const double w = size.width();
  const double h = size.height();
  const QPointF vanish(w / 2, h * 0.46);
  const QRectF back(vanish.x() - 110, vanish.y() - 120, 220, 250);

  p.fillRect(QRectF(0, 0, w, h), QColor(8, 9, 12));

  auto wall = [&](QPolygonF shape, QColor nearColour, QColor farColour, QPointF nearPoint) {
    QLinearGradient gradient(nearPoint, vanish);
    gradient.setColorAt(0, nearColour);
    gradient.setColorAt(1, farColour);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawPolygon(shape);
  };
  // Ceiling, floor, left and right walls, each darker towards the viewer.
  wall(QPolygonF({{0, 0}, {w, 0}, back.topRight(), back.topLeft()}), QColor(10, 11, 14),
       QColor(38, 36, 34), QPointF(w / 2, 0));
  wall(QPolygonF({{0, h}, {w, h}, back.bottomRight(), back.bottomLeft()}), QColor(14, 13, 12),
       QColor(52, 46, 40), QPointF(w / 2, h));
  wall(QPolygonF({{0, 0}, back.topLeft(), back.bottomLeft(), {0, h}}), QColor(12, 14, 18),
       QColor(44, 46, 50), QPointF(0, h / 2));
  wall(QPolygonF({{w, 0}, back.topRight(), back.bottomRight(), {w, h}}), QColor(12, 14, 18),
       QColor(44, 46, 50), QPointF(w, h / 2));

  // The far end: a doorway with a weak warm light behind it.
  QRadialGradient endLight(back.center(), 260);
  endLight.setColorAt(0, QColor(150, 110, 70));
  endLight.setColorAt(0.4, QColor(70, 55, 42));
  endLight.setColorAt(1, QColor(30, 28, 26));
  p.setBrush(endLight);
  p.drawRect(back);
  p.setBrush(QColor(10, 10, 10));
  p.drawRect(QRectF(back.center().x() - 40, back.top() + 70, 80, back.height() - 70));

  // Wall panels and floor tiles: lines running to the vanishing point, and cross
  // lines spaced in perspective.
  p.setBrush(Qt::NoBrush);
  for (int i = 1; i < 8; ++i) {
    const double t = i / 8.0;
    p.setPen(QPen(QColor(0, 0, 0, 120), 3));
    p.drawLine(QPointF(0, h * t), QPointF(back.left(), back.top() + back.height() * t));
    p.drawLine(QPointF(w, h * t), QPointF(back.right(), back.top() + back.height() * t));
    p.drawLine(QPointF(w * t, h), QPointF(back.left() + back.width() * t, back.bottom()));
  }
  for (int i = 0; i < 9; ++i) {
    const double t = 1 - std::pow(0.72, i + 1);  // nearer frames are farther apart
    const QPointF topLeft = QPointF(0, 0) + (back.topLeft() - QPointF(0, 0)) * t;
    const QPointF bottomLeft = QPointF(0, h) + (back.bottomLeft() - QPointF(0, h)) * t;
    const QPointF topRight = QPointF(w, 0) + (back.topRight() - QPointF(w, 0)) * t;
    const QPointF bottomRight = QPointF(w, h) + (back.bottomRight() - QPointF(w, h)) * t;
    p.setPen(QPen(QColor(0, 0, 0, 150), 6 * (1 - t) + 1));
    p.drawLine(topLeft, bottomLeft);
    p.drawLine(topRight, bottomRight);
    p.drawLine(bottomLeft, bottomRight);
    p.drawLine(topLeft, topRight);
    // A caged lamp on the ceiling of every second frame, glowing faintly.
    if (i % 2 == 1) {
      const QPointF lamp = (topLeft + topRight) / 2 + QPointF(0, 18 * (1 - t) + 4);
      QRadialGradient glow(lamp, 160 * (1 - t) + 20);
      glow.setColorAt(0, QColor(255, 200, 130, 150));
      glow.setColorAt(1, QColor(255, 200, 130, 0));
      p.setPen(Qt::NoPen);
      p.setBrush(glow);
      p.drawEllipse(lamp, 160 * (1 - t) + 20, 90 * (1 - t) + 12);
      p.setBrush(QColor(255, 225, 170));
      p.drawEllipse(lamp, 24 * (1 - t) + 3, 8 * (1 - t) + 2);
    }
  }
}

void drawHoodedFigure(QPainter& p, QSize size) {
  const double cx = size.width() / 2.0;
  const double h = size.height();

  // Shoulders and jacket, cut off by the bottom of the picture.
  QPainterPath body;
  body.moveTo(cx - 340, h);
  body.cubicTo(cx - 330, h - 230, cx - 250, h - 330, cx - 120, h - 360);
  body.lineTo(cx + 120, h - 360);
  body.cubicTo(cx + 250, h - 330, cx + 330, h - 230, cx + 340, h);
  body.closeSubpath();
  QLinearGradient jacket(cx - 340, 0, cx + 340, 0);
  jacket.setColorAt(0, QColor(16, 18, 20));
  jacket.setColorAt(0.5, QColor(38, 40, 42));
  jacket.setColorAt(1, QColor(14, 15, 17));
  p.setPen(QPen(QColor(90, 80, 70, 160), 3));
  p.setBrush(jacket);
  p.drawPath(body);
  // Zip and seams.
  p.setPen(QPen(QColor(70, 70, 70), 4));
  p.drawLine(QPointF(cx + 10, h - 300), QPointF(cx + 20, h));
  p.setPen(QPen(QColor(0, 0, 0, 160), 5));
  p.drawLine(QPointF(cx - 200, h - 290), QPointF(cx - 250, h));
  p.drawLine(QPointF(cx + 200, h - 290), QPointF(cx + 250, h));

  // The hood: a rounded cowl with a slight point, lit from the far end.
  QPainterPath hood;
  hood.moveTo(cx - 210, h - 300);
  hood.cubicTo(cx - 250, h - 520, cx - 170, h - 690, cx, h - 720);
  hood.cubicTo(cx + 170, h - 690, cx + 250, h - 520, cx + 210, h - 300);
  hood.cubicTo(cx + 120, h - 340, cx - 120, h - 340, cx - 210, h - 300);
  QLinearGradient cloth(cx, h - 720, cx, h - 300);
  cloth.setColorAt(0, QColor(58, 60, 62));
  cloth.setColorAt(1, QColor(22, 24, 26));
  p.setPen(QPen(QColor(120, 100, 80, 170), 4));
  p.setBrush(cloth);
  p.drawPath(hood);

  // Shadowed face inside the hood.
  QPainterPath opening;
  opening.addEllipse(QPointF(cx, h - 500), 120, 150);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(6, 6, 8));
  p.drawPath(opening);
  QRadialGradient skin(QPointF(cx, h - 520), 110);
  skin.setColorAt(0, QColor(120, 90, 72));
  skin.setColorAt(1, QColor(30, 22, 18));
  p.setBrush(skin);
  p.drawEllipse(QPointF(cx, h - 505), 92, 120);
  // Eyes catching the light.
  p.setBrush(QColor(12, 10, 10));
  p.drawEllipse(QPointF(cx - 38, h - 540), 22, 9);
  p.drawEllipse(QPointF(cx + 38, h - 540), 22, 9);
  p.setBrush(QColor(230, 220, 200));
  p.drawEllipse(QPointF(cx - 34, h - 541), 4, 3);
  p.drawEllipse(QPointF(cx + 42, h - 541), 4, 3);

  // The red scarf over nose and mouth, wrapped down around the neck.
  QPainterPath scarf;
  scarf.moveTo(cx - 105, h - 510);
  scarf.cubicTo(cx - 40, h - 525, cx + 40, h - 525, cx + 105, h - 510);
  scarf.cubicTo(cx + 125, h - 430, cx + 150, h - 380, cx + 130, h - 330);
  scarf.cubicTo(cx + 40, h - 300, cx - 40, h - 300, cx - 130, h - 330);
  scarf.cubicTo(cx - 150, h - 380, cx - 125, h - 430, cx - 105, h - 510);
  QLinearGradient red(cx - 130, 0, cx + 130, 0);
  red.setColorAt(0, QColor(110, 8, 14));
  red.setColorAt(0.45, QColor(190, 24, 30));
  red.setColorAt(1, QColor(90, 6, 10));
  p.setPen(QPen(QColor(60, 0, 4), 3));
  p.setBrush(red);
  p.drawPath(scarf);
  // Folds.
  p.setPen(QPen(QColor(70, 0, 6, 200), 5));
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < 4; ++i) {
    const double y = h - 480 + i * 38;
    QPainterPath fold;
    fold.moveTo(cx - 110 + i * 6, y);
    fold.cubicTo(cx - 40, y + 16, cx + 40, y + 16, cx + 110 - i * 6, y);
    p.drawPath(fold);
  }
  p.setPen(QPen(QColor(240, 90, 90, 120), 3));
  p.drawLine(QPointF(cx - 60, h - 495), QPointF(cx + 30, h - 492));
}

}  // namespace

QImage drawBackground() {
  const QSize size(1920, 927);
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  drawCorridor(p, size);
  drawHoodedFigure(p, size);
  // Vignette: the corners sink into darkness.
  QRadialGradient vignette(QPointF(size.width() / 2.0, size.height() / 2.0), size.width() * 0.62);
  vignette.setColorAt(0, QColor(0, 0, 0, 0));
  vignette.setColorAt(0.55, QColor(0, 0, 0, 40));
  vignette.setColorAt(1, QColor(0, 0, 0, 230));
  p.fillRect(image.rect(), vignette);
  addGrain(p, size, 160000, 40, 11);
  return image;
}

}  // namespace larkbox::pictures
