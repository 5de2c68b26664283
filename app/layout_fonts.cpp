#include "app/layout_fonts.h"

#include <QStringList>

namespace larkbox::app {

QFont layoutFont(Face face, int pixelSize, Weight weight) {
  // The layout's family first (Chinese and English names, as Windows knows them), then
  // the Noto CJK face of the same style that fonts-noto-cjk provides.
  static const QStringList songTi = {QStringLiteral("宋体"), QStringLiteral("SimSun"),
                                     QStringLiteral("Noto Serif CJK SC"),
                                     QStringLiteral("Noto Sans CJK SC")};
  static const QStringList yaHei = {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                                    QStringLiteral("Noto Sans CJK SC"),
                                    QStringLiteral("Noto Serif CJK SC")};
  QFont font;
  if (face == Face::None) return font;
  font.setFamilies(face == Face::SongTi ? songTi : yaHei);
  font.setPixelSize(pixelSize);
  font.setWeight(weight == Weight::Bold ? QFont::Bold : QFont::Normal);
  return font;
}

}  // namespace larkbox::app
