/*
 * Makes GDI fonts on first request and keeps them by face, pixel size and weight; the set owns
 * what it keeps, so those handles are valid only as long as it lives.
 */
#include "win/fonts.h"

namespace larkbox::win {

const wchar_t* faceName(Face face) {
  switch (face) {
    case Face::SongTi:
      return L"宋体";
    case Face::YaHei:
      return L"微软雅黑";
    case Face::None:
      break;
  }
  return L"";
}

FontSet::~FontSet() {
  for (const auto& [key, font] : fonts_) DeleteObject(font);
}

HFONT FontSet::font(Face face, int pixelSize, Weight weight) {
  if (face == Face::None) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const auto key = std::make_tuple(face, pixelSize, weight);
  if (const auto found = fonts_.find(key); found != fonts_.end()) return found->second;
  // GB2312_CHARSET asks for a face with Chinese glyphs when the named one is missing.
  HFONT made = CreateFontW(-pixelSize, 0, 0, 0, weight == Weight::Bold ? FW_BOLD : FW_NORMAL, FALSE,
                           FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, faceName(face));
  // The stock font stays out of the map: the destructor deletes only fonts made here, and a later
  // call tries again to create this one.
  if (made == nullptr) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts_.emplace(key, made);
  return made;
}

}  // namespace larkbox::win
