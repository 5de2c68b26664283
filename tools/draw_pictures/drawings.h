// What the picture drawings share: the plates' face and the film grain.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSize>

namespace larkbox::pictures {

QFont boldFont(int pixelSize);

// Film grain: small random specks, lighter and darker, over the whole image.
void addGrain(QPainter& painter, QSize size, int specks, int strength, quint32 seed);

// The background scene (background.jpg).
QImage drawBackground();
// The portrait at its drawn size (icon.jpg) and as the desktop icon of one size.
QImage drawIcon();
QImage drawDesktopIcon(int size);

}  // namespace larkbox::pictures
