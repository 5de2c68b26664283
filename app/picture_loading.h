// Reading the layout's pictures for the window: the background cut and scaled to
// cover the window, and the picture files by what they show.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <future>
#include <map>

#include "layout/drawn_picture_cache.h"
#include "layout/layout.h"

namespace larkbox::app {

// The embedded file of a layout picture (a Qt resource path); empty for Picture::None.
QString picturePath(Picture picture);
QString backgroundPicturePath();
// The icon as the title area shows it, drawn from the layout's icon at twice the
// size of its 24 x 24 place, for windows scaled up to 200 %.
QString titleIconPath();

// The whole file, or empty bytes when it cannot be read.
QByteArray pictureFileBytes(const QString& path);

// Reads a picture to cover an area of this size (in device pixels): the picture is cut
// to the area's proportions around its centre and scaled to the area
// (layout/picture_fit.h, the rules both front ends share): nearest pixel where it
// shrinks, smooth where the area is larger than the cut (a window scaled up).
QImage readCoveringPicture(const QString& path, QSize size);

// Reads a picture at this size (in device pixels), scaled smoothly from the file's own
// pixels; null when the file cannot be read.
QImage readPictureAtSize(const QString& path, QSize size);

// What the window shows of its pictures from the start.
struct StartPictures final {
  QImage background;                 // readCoveringPicture at the size asked for
  QImage titleIcon;                  // readPictureAtSize at the size asked for
  QImage windowIcon;                 // the title icon's file at its own size
  std::map<Picture, QImage> plates;  // every picture of the layout table at its own size
  // Drawn from their files while there is a cache to keep them in: the window keeps
  // them once it is on screen.
  bool toKeep = false;
};

// Decodes the start pictures on a thread of their own (Qt's image readers are
// reentrant), on another core than the caller's where the process has one, so that the
// window makes its controls and loads its fonts meanwhile. With a cache, that thread
// takes them from it instead when it keeps every one of them for these sizes
// (kept_start_pictures.h); the caller leaves the cache alone until the result is taken.
std::future<StartPictures> decodeStartPictures(QSize backgroundSize, QSize titleIconSize,
                                               DrawnPictureCache* kept = nullptr);

}  // namespace larkbox::app
