// Draws the window's seven pictures into a folder (by default this source's own
// folder): the background scene as JPEG (and the part of it the Qt window shows, cut
// from the file without encoding it again), the title icon as PNG, the four page-button
// plates and the power switch as 8-bit palette PNG; and the program's icon for the
// desktop's icon theme, desktop_icon_<size>.png, as RGBA PNG at every size the
// install puts into the hicolor theme. Everything is painted here with QPainter from
// fixed random seeds, so a rerun gives the same pictures.
//
//   larkbox_draw_pictures [output folder]
//
// The build embeds the committed outputs; it never runs this tool.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "layout/layout.h"
#include "layout/picture_fit.h"
#include "tools/draw_pictures/drawings.h"
#include "tools/draw_pictures/lossless_cut.h"

namespace {

using larkbox::pictures::addGrain;
using larkbox::pictures::boldFont;
using larkbox::pictures::drawBackground;
using larkbox::pictures::drawDesktopIcon;
using larkbox::pictures::drawIcon;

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

// The part of background.jpg the Qt window shows, cut without encoding it again, so
// that the window decodes a third of the scene's width for the same pixels. The
// window's covering cut (layout/picture_fit.h) is widened to the JPEG's block columns
// and one block more on each side (so that a decoder smoothing colour across
// neighbouring pixels sees the same neighbours), and stays centred on the scene's
// centre with an even number of columns left out: the window's covering cut of this
// picture is then the same part of the scene at every scale of the window.
bool saveWindowCut(const QDir& folder) {
  const QString scenePath = folder.filePath(QStringLiteral("background.jpg"));
  QFile sceneFile(scenePath);
  const QByteArray scene = sceneFile.open(QIODevice::ReadOnly) ? sceneFile.readAll() : QByteArray();
  const QSize size = QImageReader(scenePath).size();
  const larkbox::WindowLayout& layout = larkbox::windowLayout();
  const larkbox::Rect shown =
      larkbox::coveringCut({size.width(), size.height()}, {layout.width, layout.height});
  const int block = larkbox::pictures::jpegBlockWidth(scene);
  if (block == 0 || shown.top != 0 || shown.height != size.height()) {
    std::fprintf(stderr, "%s: the window does not show a band of whole columns of it\n",
                 qPrintable(scenePath));
    return false;
  }
  const int left = std::max(0, (shown.left / block - 1) * block);
  const QByteArray cut =
      larkbox::pictures::cutColumnsLosslessly(scene, left, size.width() - 2 * left);
  QFile cutFile(folder.filePath(QStringLiteral("background_cut.jpg")));
  if (cut.isEmpty() || !cutFile.open(QIODevice::WriteOnly) || cutFile.write(cut) != cut.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(cutFile.fileName()));
    return false;
  }
  std::printf("%s %dx%d, columns %d to %d of the scene\n", qPrintable(cutFile.fileName()),
              size.width() - 2 * left, size.height(), left, size.width() - left - 1);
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
  ok &= ok && saveWindowCut(folder);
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
