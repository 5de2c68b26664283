// The two type faces of the layout, each followed by fallbacks that the set-up
// installs, so that Chinese text never shows as missing-glyph boxes on a machine
// without the Windows fonts.
#pragma once

#include <QColor>
#include <QFont>

#include "layout/layout.h"

namespace larkbox::app {

// The layout's face at a pixel size and weight; Face::None gives the toolkit's own.
QFont layoutFont(Face face, int pixelSize, Weight weight = Weight::Regular);

inline QColor qtColour(Colour colour) { return QColor(colour.red, colour.green, colour.blue); }

}  // namespace larkbox::app
