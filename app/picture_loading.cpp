#include "app/picture_loading.h"

#include <sched.h>

#include <QFile>
#include <QImageReader>
#include <QRect>
#include <cstdlib>

#include "app/kept_start_pictures.h"
#include "layout/picture_fit.h"

namespace larkbox::app {

QString picturePath(Picture picture) {
  switch (picture) {
    case Picture::PowerSwitch:
      return QStringLiteral(":/pictures/power_switch.png");
    case Picture::OverviewPlate:
      return QStringLiteral(":/pictures/overview_button.png");
    case Picture::SquadPlate:
      return QStringLiteral(":/pictures/squad_button.png");
    case Picture::ToolsPlate:
      return QStringLiteral(":/pictures/tools_button.png");
    case Picture::AboutPlate:
      return QStringLiteral(":/pictures/about_button.png");
    case Picture::None:
      break;
  }
  return {};
}

// The part of the scene the window shows, cut from background.jpg block by block
// (tools/draw_pictures): a third of the scene's width to decode for the same pixels.
QString backgroundPicturePath() { return QStringLiteral(":/pictures/background_cut.jpg"); }
QString titleIconPath() { return QStringLiteral(":/pictures/title_icon.png"); }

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
  const Rect cut = coveringCut({source.width(), source.height()}, {size.width(), size.height()});
  const QSize clip(cut.width, cut.height);
  if (clip != source) reader.setClipRect(QRect(cut.left, cut.top, cut.width, cut.height));
  const auto fallback = [&reader, size] {
    reader.setScaledSize(size);
    return reader.read();
  };
  if (clip.width() < size.width() || clip.height() < size.height()) {
    // A window scaled up: the cut at its own size, enlarged smoothly (the reader's own
    // scaling would take the nearest pixel at the fast decoding quality).
    const QImage decoded = reader.read();
    if (decoded.isNull()) return {};
    return decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }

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
  stretchInPlace(static_cast<std::uint32_t*>(block), {clip.width(), clip.height()},
                 {size.width(), size.height()});
  // Give back the block's tail; should it not shrink, the larger block is kept.
  if (void* shrunk = std::realloc(block, bytes(size))) block = shrunk;
  return QImage(
      static_cast<uchar*>(block), size.width(), size.height(), size.width() * 4,
      QImage::Format_RGB32, [](void* data) { std::free(data); }, block);
}

QImage readPictureAtSize(const QString& path, QSize size) {
  QImage picture(path);
  if (picture.isNull() || picture.size() == size) return picture;
  return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace {

// Moves the calling thread to another core than `core` once, where the process may run
// on more than one, then lets the scheduler place it anywhere again. A new thread
// starts on its creator's core about as often as not, and the scheduler leaves the two
// sharing it for the few milliseconds the decoding takes while another core idles: the
// window's thread then lost 3 to 6 ms of its start to the pictures.
void moveOffCore(int core) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (core < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2 ||
      !CPU_ISSET(core, &allowed))
    return;
  cpu_set_t others = allowed;
  CPU_CLR(core, &others);
  if (sched_setaffinity(0, sizeof others, &others) == 0)
    sched_setaffinity(0, sizeof allowed, &allowed);
}

// The picture in the format its pixmap keeps, so that QPixmap::fromImage on the
// window's thread takes it as it is: a palette picture with transparent entries (the
// plates) becomes premultiplied ARGB here rather than there; the same pixels either way.
QImage inPixmapFormat(QImage picture) {
  if (picture.format() != QImage::Format_Indexed8 || !picture.hasAlphaChannel()) return picture;
  return std::move(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

std::future<StartPictures> decodeStartPictures(QSize backgroundSize, QSize titleIconSize,
                                               DrawnPictureCache* kept) {
  const int windowCore = sched_getcpu();
  return std::async(std::launch::async, [backgroundSize, titleIconSize, windowCore, kept] {
    moveOffCore(windowCore);
    StartPictures pictures;
    if (kept != nullptr && takeKeptStartPictures(*kept, backgroundSize, titleIconSize, pictures))
      return pictures;
    pictures.background = readCoveringPicture(backgroundPicturePath(), backgroundSize);
    pictures.titleIcon = readPictureAtSize(titleIconPath(), titleIconSize);
    pictures.windowIcon = QImage(titleIconPath(), "PNG");
    for (const ControlRow& row : layoutTable()) {
      // The layout's pictures are PNG files.
      if (row.picture != Picture::None && !pictures.plates.contains(row.picture))
        pictures.plates[row.picture] = inPixmapFormat(QImage(picturePath(row.picture), "PNG"));
    }
    pictures.toKeep = kept != nullptr;
    return pictures;
  });
}

QByteArray pictureFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace larkbox::app
