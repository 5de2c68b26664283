#include "app/picture_loading.h"

#include <QFile>
#include <QImageReader>
#include <QRect>
#include <cmath>
#include <cstdlib>

namespace larkbox {

QString picturePath(Picture picture) {
  switch (picture) {
    case Picture::PowerSwitch: return QStringLiteral(":/pictures/power_switch.png");
    case Picture::OverviewPlate: return QStringLiteral(":/pictures/overview_button.png");
    case Picture::SquadPlate: return QStringLiteral(":/pictures/squad_button.png");
    case Picture::ToolsPlate: return QStringLiteral(":/pictures/tools_button.png");
    case Picture::AboutPlate: return QStringLiteral(":/pictures/about_button.png");
    case Picture::None: break;
  }
  return {};
}

QString backgroundPicturePath() { return QStringLiteral(":/pictures/background.jpg"); }
QString titleIconPath() { return QStringLiteral(":/pictures/title_icon.png"); }

// Stretches the packed RGB32 pixels of a from-sized picture to a to-sized one, no
// larger in either direction, in the same memory. Nearest pixel, sampled exactly as
// Qt's fast scaling and the raster painter sample (16.16 fixed point from the
// centre of the first pixel), so the result equals QImage::scaled(...,
// Qt::FastTransformation). In place is safe: every pixel is read from an offset at
// or after the one it is written to, and all earlier writes went below it.
void stretchInPlace(QRgb* pixels, QSize from, QSize to) {
  const int stepX = static_cast<int>(0x10000 / (static_cast<double>(to.width()) / from.width()));
  const int stepY = static_cast<int>(0x10000 / (static_cast<double>(to.height()) / from.height()));
  const auto firstSample = [](int step) {
    return static_cast<quint32>(std::ceil(0.5 * step)) - 1;
  };
  quint32 sourceY = firstSample(stepY);
  for (int y = 0; y < to.height(); ++y, sourceY += stepY) {
    const QRgb* in = pixels + static_cast<qsizetype>(sourceY >> 16) * from.width();
    QRgb* out = pixels + static_cast<qsizetype>(y) * to.width();
    quint32 sourceX = firstSample(stepX);
    for (int x = 0; x < to.width(); ++x, sourceX += stepX) out[x] = in[sourceX >> 16];
  }
}

// Reads a picture resource to cover a shown area of this size: the picture is cut
// to the area's proportions around its centre and scaled to the area. Qt's decoder
// cannot scale while decoding once it cuts (except by powers of two); its own
// scaling pass would write a second image into fresh memory, which costs more than
// the decoding on this start-up path. So the cut is decoded into a block of our own,
// stretched in place with the same sampling, and the block shrunk to the result.
QImage readCoveringPicture(const QString& path, QSize size) {
  QImageReader reader(path);
  const QSize source = reader.size();
  // The fast decoding path: on a dark, grainy scene shown at about four fifths of
  // the cut's size the difference does not show, and it saves decoding time.
  reader.setQuality(49);
  if (!source.isValid()) return reader.read();
  const QSize clip = size.scaled(source, Qt::KeepAspectRatio);
  if (clip != source) {
    reader.setClipRect(QRect(QPoint((source.width() - clip.width()) / 2,
                                    (source.height() - clip.height()) / 2),
                             clip));
  }
  const auto fallback = [&reader, size] {
    reader.setScaledSize(size);
    return reader.read();
  };
  if (clip.width() < size.width() || clip.height() < size.height()) return fallback();

  const auto bytes = [](QSize area) {
    return static_cast<std::size_t>(area.width()) * area.height() * 4;
  };
  void* block = std::malloc(bytes(clip));
  if (block == nullptr) return fallback();
  QImage decoded(static_cast<uchar*>(block), clip.width(), clip.height(), clip.width() * 4,
                 QImage::Format_RGB32);
  const bool read = reader.read(&decoded);
  const bool intoBlock = decoded.constBits() == block;
  if (!read || !intoBlock || decoded.size() != clip || decoded.format() != QImage::Format_RGB32) {
    // A failed read, or the decoder made an image of its own (another format, a
    // transformation). Our view of the block must go before the block does.
    if (intoBlock) decoded = QImage();
    std::free(block);
    if (!read || decoded.isNull()) return {};
    return decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  decoded = QImage();
  stretchInPlace(static_cast<QRgb*>(block), clip, size);
  // Give back the block's tail; should it not shrink, the larger block is kept.
  if (void* shrunk = std::realloc(block, bytes(size))) block = shrunk;
  return QImage(static_cast<uchar*>(block), size.width(), size.height(), size.width() * 4,
                QImage::Format_RGB32, [](void* data) { std::free(data); }, block);
}

QByteArray pictureFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace larkbox
