// Reading the layout's pictures for the window: the background cut and scaled to
// cover the window, and the picture files by what they show.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>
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
// proportions around its centre and scaled to the area, nearest pixel.
QImage readCoveringPicture(const QString& path, QSize size);

// Stretches the packed RGB32 pixels of a from-sized picture to a to-sized one, no
// larger in either direction, in the same memory. Nearest pixel, sampled exactly as
// Qt's fast scaling samples, so the result equals QImage::scaled(to,
// Qt::IgnoreAspectRatio, Qt::FastTransformation) of the from-sized picture.
void stretchInPlace(QRgb* pixels, QSize from, QSize to);

}  // namespace larkbox
