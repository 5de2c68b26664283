// The portrait: the title icon and the desktop icons.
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

// Icon: a cartoon portrait, a character in a cap with cat ears, a rifle across the
// chest and a grenade in the other hand. The portrait is painted in a 1536 x 1536
// scene: the title icon shows all of it, the desktop icons show it at each of their
// sizes.

enum class PortraitDetail { Full, HeadOnly, PlainHead };

const QColor portraitInk(52, 34, 30);

// Paints the portrait in scene units (0 to 1536 both ways) with outlines
// outlineWidth units wide, so that a small rendering can keep its lines a pixel wide.
// HeadOnly leaves out the rays, the body, the rifle and the grenade: at 24 and 32
// pixels they are only noise around the face. PlainHead, for 16 pixels, also leaves
// out the badge, the eye highlights and the blush, and draws the eyes larger, so that
// two dark eyes are what remains of the face.
void paintPortrait(QPainter& p, PortraitDetail detail, double outlineWidth) {
  const QPen outline(portraitInk, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

  QRadialGradient sky(QPointF(768, 640), 900);
  sky.setColorAt(0, QColor(255, 236, 160));
  sky.setColorAt(0.6, QColor(250, 180, 90));
  sky.setColorAt(1, QColor(220, 110, 60));
  p.fillRect(QRect(0, 0, 1536, 1536), sky);
  if (detail == PortraitDetail::Full) {
    // Sun rays behind the head.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 50));
    for (int i = 0; i < 12; ++i) {
      p.save();
      p.translate(768, 640);
      p.rotate(i * 30);
      p.drawPolygon(QPolygonF({{0, 0}, {-90, -1100}, {90, -1100}}));
      p.restore();
    }

    // Body in an olive jacket with a chest strap.
    QPainterPath body;
    body.moveTo(260, 1536);
    body.cubicTo(280, 1220, 480, 1080, 768, 1080);
    body.cubicTo(1056, 1080, 1256, 1220, 1276, 1536);
    body.closeSubpath();
    p.setPen(outline);
    p.setBrush(QColor(112, 128, 70));
    p.drawPath(body);
    p.setPen(QPen(QColor(80, 60, 40), 40));
    p.drawLine(QPointF(520, 1120), QPointF(1100, 1536));
  }

  // Head.
  p.setPen(outline);
  p.setBrush(QColor(255, 220, 190));
  p.drawEllipse(QPointF(768, 720), 380, 350);

  // Cap with two cat ears.
  for (int side : {-1, 1}) {
    QPolygonF ear(
        {{768 + side * 150.0, 430}, {768 + side * 360.0, 130}, {768 + side * 390.0, 520}});
    p.setBrush(QColor(70, 80, 96));
    p.setPen(outline);
    p.drawPolygon(ear);
    QPolygonF inner(
        {{768 + side * 215.0, 440}, {768 + side * 345.0, 230}, {768 + side * 355.0, 480}});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 160, 180));
    p.drawPolygon(inner);
  }
  QPainterPath cap;
  cap.moveTo(380, 660);
  cap.cubicTo(380, 300, 1156, 300, 1156, 660);
  cap.cubicTo(1000, 610, 536, 610, 380, 660);
  p.setPen(outline);
  p.setBrush(QColor(70, 80, 96));
  p.drawPath(cap);
  const bool plain = detail == PortraitDetail::PlainHead;
  if (!plain) {
    p.setBrush(QColor(240, 200, 80));
    p.drawEllipse(QPointF(768, 520), 60, 60);  // badge
  }

  // Face: big eyes with highlights, blush, a grin.
  for (int side : {-1, 1}) {
    p.setPen(outline);
    p.setBrush(QColor(60, 40, 36));
    if (plain) {
      p.drawEllipse(QPointF(768 + side * 150, 760), 80, 100);
      continue;
    }
    p.drawEllipse(QPointF(768 + side * 140, 760), 62, 80);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(768 + side * 140 - 18, 730), 22, 26);
    p.setBrush(QColor(255, 140, 140, 150));
    p.drawEllipse(QPointF(768 + side * 240, 880), 60, 32);
  }
  QPainterPath grin;
  grin.moveTo(700, 900);
  grin.cubicTo(730, 960, 806, 960, 836, 900);
  p.setPen(outline);
  p.setBrush(QColor(200, 70, 70));
  p.drawPath(grin);

  if (detail != PortraitDetail::Full) return;

  // The rifle, held across the body from lower left to upper right.
  p.save();
  p.translate(768, 1250);
  p.rotate(-28);
  p.setPen(outline);
  p.setBrush(QColor(58, 60, 64));
  p.drawRoundedRect(QRectF(-520, -60, 600, 120), 20, 20);  // receiver and stock
  p.drawRect(QRectF(80, -32, 520, 54));                    // barrel guard
  p.drawRect(QRectF(600, -18, 180, 28));                   // muzzle
  p.drawRect(QRectF(-200, 60, 90, 200));                   // magazine
  p.setBrush(QColor(120, 84, 50));
  p.drawRoundedRect(QRectF(-720, -70, 230, 150), 30, 30);  // wooden stock
  p.setBrush(QColor(40, 42, 46));
  p.drawRoundedRect(QRectF(-220, -140, 300, 70), 20, 20);  // scope
  p.setBrush(QColor(120, 200, 255));
  p.drawEllipse(QPointF(80, -105), 22, 30);
  p.restore();
  // Left hand on the rifle.
  p.setPen(outline);
  p.setBrush(QColor(255, 220, 190));
  p.drawEllipse(QPointF(590, 1300), 80, 70);

  // The grenade in the right hand, raised beside the face.
  const QPointF grenade(1230, 1080);
  p.setBrush(QColor(80, 120, 60));
  p.drawEllipse(grenade, 120, 150);
  p.setPen(QPen(QColor(40, 70, 30), 10));
  for (int i = -1; i <= 1; ++i) {
    p.drawLine(grenade + QPointF(-115, i * 55.0), grenade + QPointF(115, i * 55.0));
    p.drawLine(grenade + QPointF(i * 50.0, -140), grenade + QPointF(i * 50.0, 140));
  }
  p.setPen(outline);
  p.setBrush(QColor(170, 170, 170));
  p.drawRect(QRectF(grenade.x() - 45, grenade.y() - 200, 90, 60));                  // fuse head
  p.drawRoundedRect(QRectF(grenade.x() + 30, grenade.y() - 190, 40, 180), 15, 15);  // lever
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(230, 190, 60), 14));
  p.drawEllipse(QPointF(grenade.x() - 90, grenade.y() - 190), 45, 45);  // pin ring
  p.setPen(outline);
  p.setBrush(QColor(255, 220, 190));
  p.drawEllipse(grenade + QPointF(-40, 120), 90, 75);  // hand
}

}  // namespace

QImage drawIcon() {
  QImage image(QSize(1536, 1536), QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  paintPortrait(p, PortraitDetail::Full, 18);
  return image;
}

// The program's icon in the desktop's icon theme, drawn at each size it is installed
// in (a theme scales the nearest size it has, so each size is drawn for itself): the
// portrait on a rounded tile with a dark rim, transparent around the tile. Up to 32
// pixels the tile shows the head alone, larger, and the tile fills the whole square;
// from 48 pixels it shows the whole portrait with a margin. No line is thinner than
// a pixel.
QImage drawDesktopIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const bool small = size <= 32;
  const double margin = small ? 0 : size / 16;
  const QRectF tile(margin, margin, size - 2 * margin, size - 2 * margin);
  const double radius = tile.width() * (small ? 0.16 : 0.2);
  QPainterPath tileShape;
  tileShape.addRoundedRect(tile, radius, radius);

  // The part of the scene that fills the tile: the head with its ears, or everything.
  const QRectF view = small ? QRectF(248, 90, 1040, 1040) : QRectF(0, 0, 1536, 1536);
  const double scale = tile.width() / view.width();
  p.save();
  p.setClipPath(tileShape);
  p.translate(tile.topLeft());
  p.scale(scale, scale);
  p.translate(-view.topLeft());
  const double thinnestLine = size < 24 ? 0.7 : 1.0;  // in pixels
  const PortraitDetail detail = size < 24 ? PortraitDetail::PlainHead
                                : small   ? PortraitDetail::HeadOnly
                                          : PortraitDetail::Full;
  paintPortrait(p, detail, std::max(18.0, thinnestLine / scale));
  p.restore();

  // The rim, inside the tile's edge so that it is never cut off. At 16 pixels it
  // would take a ring of the 16 x 16 from the face: the tile's own ground is enough.
  if (size < 24) return image;
  const double rim = std::max(1.0, size / 96.0);
  p.setPen(QPen(portraitInk, rim));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(tile.adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2), radius - rim / 2,
                    radius - rim / 2);
  return image;
}

}  // namespace larkbox::pictures
