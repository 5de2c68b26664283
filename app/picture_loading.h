// Reading the layout's pictures for the window: the background cut and scaled to
// cover the window, and the picture files by what they show.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "layout/layout.h"

namespace larkbox {

// The embedded file of a layout picture (a Qt resource path); empty for Picture::None.
QString picturePath(Picture picture);
QString backgroundPicturePath();
// The icon as the title area shows it: 24 x 24, drawn from the layout's icon.
QString titleIconPath();

// The whole file, or empty bytes when it cannot be read.
QByteArray pictureFileBytes(const QString& path);

// Reads a picture to cover an area of this size: the picture is cut to the area's
// proportions around its centre and scaled to the area, nearest pixel
// (layout/picture_fit.h, the rules both front ends share).
QImage readCoveringPicture(const QString& path, QSize size);

}  // namespace larkbox
