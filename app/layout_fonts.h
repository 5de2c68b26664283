// The two type faces of the layout, each followed by fallbacks that the set-up
// installs, so that Chinese text never shows as missing-glyph boxes on a machine
// without the Windows fonts.
#pragma once

#include <QColor>
#include <QFont>

namespace larkbox {

enum class Face { SongTi, YaHei };
enum class Weight { Regular, Bold };

QFont layoutFont(Face face, int pixelSize, Weight weight = Weight::Regular);

}  // namespace larkbox
