// The layout's faces as GDI fonts: 宋体 and 微软雅黑 by their Chinese names, at the
// layout's pixel sizes (the em height, a negative lfHeight) and weights. On a Chinese
// Windows these are the system's own faces; under Wine the prefix maps both names to
// the Noto CJK faces (tests/wine/prepare_wine_prefix.sh), so Chinese text never
// shows as boxes.
#pragma once

#include <windows.h>

#include <map>
#include <tuple>

#include "layout/layout.h"

namespace larkbox::win {

// L"宋体" or L"微软雅黑"; L"" for Face::None.
const wchar_t* faceName(Face face);

// The fonts one window uses, made once each and deleted with the set.
class FontSet final {
 public:
  FontSet() = default;
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // Never null for a face other than None: CreateFontW falls back to a default face
  // itself; for Face::None, the stock GUI font.
  HFONT font(Face face, int pixelSize, Weight weight);

 private:
  std::map<std::tuple<Face, int, Weight>, HFONT> fonts_;
};

}  // namespace larkbox::win
