// Draws the window's seven pictures into a folder (by default this source's own
// folder): the background scene as JPEG, the title icon as PNG, the four page-button
// plates and the power switch as 8-bit palette PNG; and the program's icon for the
// desktop's icon theme, desktop_icon_<size>.png, as RGBA PNG at every size the
// install puts into the hicolor theme. Everything is painted here with QPainter from
// fixed random seeds, so a rerun gives the same pictures.
//
//   larkbox_draw_pictures [output folder]
//
// The build embeds the committed outputs; it never runs this tool.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

QFont boldFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei")});
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Black);
  return font;
}

// Film grain: small random specks, lighter and darker, over the whole image.
void addGrain(QPainter& painter, QSize size, int specks, int strength, quint32 seed) {
  QRandomGenerator random(seed);
  for (int i = 0; i < specks; ++i) {
    const int shade = random.bounded(2) ? 255 : 0;
    painter.setPen(QColor(shade, shade, shade, random.bounded(strength)));
    painter.drawPoint(random.bounded(size.width()), random.bounded(size.height()));
  }
}

// ---------------------------------------------------------------------------------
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

// ---------------------------------------------------------------------------------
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

// ---------------------------------------------------------------------------------
// Page-button plates: stone-textured plates with a bevel and the page's words.

enum class Stone { Smooth, Cracked };

QImage drawPlate(QSize size, QColor base, Stone stone, const QString& words, QColor wordColour,
                 quint32 seed) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QRandomGenerator random(seed);
  const QRectF plate = QRectF(image.rect()).adjusted(2, 2, -2, -2);
  QPainterPath shape;
  shape.addRoundedRect(plate, 14, 14);
  p.setClipPath(shape);

  QLinearGradient ground(0, 0, 0, size.height());
  ground.setColorAt(0, base.lighter(125));
  ground.setColorAt(1, base.darker(140));
  p.fillRect(plate, ground);
  // Stone grain: blotches of lighter and darker rock.
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 420; ++i) {
    const QColor shade = random.bounded(2) ? base.lighter(110 + random.bounded(40))
                                           : base.darker(110 + random.bounded(50));
    p.setBrush(QColor(shade.red(), shade.green(), shade.blue(), 60 + random.bounded(90)));
    const QPointF centre(random.bounded(size.width()), random.bounded(size.height()));
    p.drawEllipse(centre, 2 + random.bounded(14), 2 + random.bounded(8));
  }
  if (stone == Stone::Cracked) {
    for (int i = 0; i < 7; ++i) {
      QPainterPath crack;
      QPointF point(random.bounded(size.width()), random.bounded(size.height()));
      crack.moveTo(point);
      for (int step = 0; step < 6; ++step) {
        point += QPointF(random.bounded(40) - 20, random.bounded(30) - 15);
        crack.lineTo(point);
      }
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(base.darker(260), 2.5));
      p.drawPath(crack);
      p.setPen(QPen(base.lighter(150), 1));
      p.drawPath(crack.translated(1, 1));
    }
  }
  // Bevel: light upper-left rim, dark lower-right rim.
  p.setClipping(false);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(base.lighter(175), 4));
  p.drawRoundedRect(plate.adjusted(3, 3, -3, -3), 12, 12);
  p.setPen(QPen(base.darker(230), 5));
  p.drawPath(shape);

  // The words, filled and outlined so they read at the plate's shown size too.
  QFont font = boldFont(static_cast<int>(size.height() * 0.5));
  QPainterPath text;
  text.addText(0, 0, font, words);
  const QRectF bounds = text.boundingRect();
  text.translate(size.width() / 2.0 - bounds.center().x(),
                 size.height() / 2.0 - bounds.center().y());
  p.setPen(QPen(QColor(15, 15, 20), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(text);
  p.setPen(Qt::NoPen);
  p.setBrush(wordColour);
  p.drawPath(text);
  return image;
}

// ---------------------------------------------------------------------------------
// Power switch: the stroked circle with a gap at the top and a bar through it, drawn
// in a 41 x 32 scene at twice that size, so that a window scaled up to 200 % still
// draws it from pixels of its own.

QImage drawPowerSwitch() {
  constexpr int kScale = 2;
  QImage image(41 * kScale, 32 * kScale, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(kScale, kScale);
  const QPointF centre(20.5, 17);
  for (const auto& [colour, width] :
       {std::pair{QColor(20, 0, 0, 200), 6.0}, std::pair{QColor(255, 80, 100), 3.2}}) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt angles in 1/16 degree, counter-clockwise from three o'clock; leave 60 degrees
    // open around twelve o'clock.
    p.drawArc(QRectF(centre.x() - 11, centre.y() - 11, 22, 22), 120 * 16, 300 * 16);
    p.drawLine(QPointF(centre.x(), 3), QPointF(centre.x(), centre.y() - 1));
  }
  return image;
}

// ---------------------------------------------------------------------------------
// 8-bit palette: the 256 most common colours of the picture (per 4 bits a channel,
// alpha included), each a mean of the pixels that fall into it; every pixel then takes
// its nearest palette colour. Flat plates of one hue lose nothing to speak of.

QImage toPalette(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  struct Bucket {
    qint64 r = 0, g = 0, b = 0, a = 0, count = 0;
  };
  QHash<quint32, Bucket> buckets;
  auto key = [](QRgb c) {
    return (quint32(qAlpha(c) >> 4) << 12) | (quint32(qRed(c) >> 4) << 8) |
           (quint32(qGreen(c) >> 4) << 4) | quint32(qBlue(c) >> 4);
  };
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      Bucket& bucket = buckets[key(line[x])];
      bucket.r += qRed(line[x]);
      bucket.g += qGreen(line[x]);
      bucket.b += qBlue(line[x]);
      bucket.a += qAlpha(line[x]);
      ++bucket.count;
    }
  }
  std::vector<Bucket> sorted(buckets.begin(), buckets.end());
  std::sort(sorted.begin(), sorted.end(),
            [](const Bucket& a, const Bucket& b) { return a.count > b.count; });
  if (sorted.size() > 256) sorted.resize(256);
  QList<QRgb> table;
  for (const Bucket& b : sorted) {
    table.push_back(
        qRgba(int(b.r / b.count), int(b.g / b.count), int(b.b / b.count), int(b.a / b.count)));
  }

  QImage indexed(image.size(), QImage::Format_Indexed8);
  indexed.setColorTable(table);
  QHash<QRgb, uchar> nearest;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    uchar* out = indexed.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = line[x];
      auto found = nearest.constFind(c);
      if (found == nearest.constEnd()) {
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < table.size(); ++i) {
          const long dr = qRed(c) - qRed(table[i]), dg = qGreen(c) - qGreen(table[i]),
                     db = qBlue(c) - qBlue(table[i]), da = qAlpha(c) - qAlpha(table[i]);
          const long distance = dr * dr + dg * dg + db * db + 2 * da * da;
          if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
          }
        }
        found = nearest.insert(c, uchar(best));
      }
      out[x] = *found;
    }
  }
  return indexed;
}

bool save(const QImage& image, const QDir& folder, const char* name, const char* format,
          int quality = -1) {
  const QString path = folder.filePath(QString::fromLatin1(name));
  if (!image.save(path, format, quality)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication application(argc, argv);
  const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1])
                             : QStringLiteral(LARKBOX_PICTURES_DIR));
  const QColor gold(255, 226, 120);
  bool ok = true;
  ok &= save(drawBackground(), folder, "background.jpg", "JPG", 85);
  const QImage icon = drawIcon();
  ok &= save(icon, folder, "icon.jpg", "JPG", 88);
  // The icon as the title area shows it in its 24 x 24 place, at twice that size for
  // windows scaled up to 200 %, scaled smoothly from the drawing once here, so the
  // window never decodes the large picture at start-up.
  ok &= save(icon.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), folder,
             "title_icon.png", "PNG", 0);
  ok &= save(toPalette(drawPlate({339, 100}, QColor(40, 86, 150), Stone::Smooth,
                                 QStringLiteral("战绩总览"), gold, 1)),
             folder, "overview_button.png", "PNG");
  ok &= save(toPalette(drawPlate({340, 100}, QColor(52, 104, 168), Stone::Smooth,
                                 QStringLiteral("SQUAD"), Qt::white, 2)),
             folder, "squad_button.png", "PNG");
  ok &= save(toPalette(drawPlate({339, 102}, QColor(72, 74, 78), Stone::Smooth,
                                 QStringLiteral("★优化工具"), gold, 3)),
             folder, "tools_button.png", "PNG");
  ok &= save(toPalette(drawPlate({339, 98}, QColor(62, 120, 58), Stone::Cracked,
                                 QStringLiteral("ABOUT"), Qt::white, 4)),
             folder, "about_button.png", "PNG");
  ok &= save(toPalette(drawPowerSwitch()), folder, "power_switch.png", "PNG");
  // Quality 0 is the PNG writer's strongest compression.
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    const QByteArray name = "desktop_icon_" + QByteArray::number(size) + ".png";
    ok &= save(drawDesktopIcon(size), folder, name.constData(), "PNG", 0);
  }
  return ok ? 0 : 1;
}
