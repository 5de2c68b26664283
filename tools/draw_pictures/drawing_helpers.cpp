/*
 * Chooses the typeface for painted words and scatters random specks over a picture, the same ones
 * for the same seed.
 */
#include "tools/draw_pictures/drawings.h"

#include <QRandomGenerator>

namespace larkbox::pictures {

QFont boldFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei")});
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Black);
  return font;
}

void addGrain(QPainter& painter, QSize size, int specks, int strength, quint32 seed) {
  QRandomGenerator random(seed);
  for (int i = 0; i < specks; ++i) {
    // A speck is pure white or black; its alpha stays below strength, so 40 gives 0 to 39.
    const int shade = random.bounded(2) ? 255 : 0;
    painter.setPen(QColor(shade, shade, shade, random.bounded(strength)));
    painter.drawPoint(random.bounded(size.width()), random.bounded(size.height()));
  }
}

}  // namespace larkbox::pictures
