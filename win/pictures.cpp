#include "win/pictures.h"

#include <shlwapi.h>

#include <cstring>
#include <system_error>
#include <utility>

#include "win/resource_ids.h"

namespace larkbox::win {
namespace {

// A COM reference released on scope exit.
struct StreamRelease {
  void operator()(IStream* stream) const { stream->Release(); }
};
using StreamPointer = std::unique_ptr<IStream, StreamRelease>;

// The file as GDI+ reads it, decoded lazily from a stream of its own copy of the bytes.
std::unique_ptr<Gdiplus::Bitmap> openPicture(std::string_view file) {
  if (file.empty() || file.size() > 0x7FFFFFFF) return nullptr;
  const StreamPointer stream(SHCreateMemStream(reinterpret_cast<const BYTE*>(file.data()),
                                               static_cast<UINT>(file.size())));
  if (!stream) return nullptr;
  auto picture = std::make_unique<Gdiplus::Bitmap>(stream.get(), FALSE);
  if (picture->GetLastStatus() != Gdiplus::Ok || picture->GetWidth() == 0 ||
      picture->GetHeight() == 0) {
    return nullptr;
  }
  return picture;
}

// Draws part of the source over the whole of a target picture with high-quality
// interpolation; false when GDI+ cannot (an undecodable image shows here, as GDI+
// decodes only when drawing).
bool drawInto(Gdiplus::Bitmap& target, Gdiplus::Bitmap& source, Rect part) {
  Gdiplus::Graphics graphics(&target);
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
  // Edge pixels are not blended with the transparency beyond the picture.
  Gdiplus::ImageAttributes edges;
  edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  const Gdiplus::Rect whole(0, 0, static_cast<INT>(target.GetWidth()),
                            static_cast<INT>(target.GetHeight()));
  return graphics.DrawImage(&source, whole, part.left, part.top, part.width, part.height,
                            Gdiplus::UnitPixel, &edges) == Gdiplus::Ok;
}

}  // namespace

std::string_view embeddedPicture(int resourceId) {
  HMODULE program = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(resourceId), RT_RCDATA);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(program, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return {};
  return {static_cast<const char*>(bytes), SizeofResource(program, found)};
}

int pictureResource(Picture picture) {
  switch (picture) {
    case Picture::PowerSwitch:
      return LARKBOX_PICTURE_POWER_SWITCH;
    case Picture::OverviewPlate:
      return LARKBOX_PICTURE_OVERVIEW_PLATE;
    case Picture::SquadPlate:
      return LARKBOX_PICTURE_SQUAD_PLATE;
    case Picture::ToolsPlate:
      return LARKBOX_PICTURE_TOOLS_PLATE;
    case Picture::AboutPlate:
      return LARKBOX_PICTURE_ABOUT_PLATE;
    case Picture::None:
      break;
  }
  return 0;
}

// A transparent picture of this size with its bitmap over its pixels; empty when GDI+
// cannot make the bitmap.
ShownPicture blankPicture(Size size, Size own) {
  ShownPicture picture;
  picture.pixels.assign(
      static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0);
  picture.bitmap = std::make_unique<Gdiplus::Bitmap>(
      size.width, size.height, size.width * 4, PixelFormat32bppPARGB,
      reinterpret_cast<BYTE*>(picture.pixels.data()));
  if (picture.bitmap->GetLastStatus() != Gdiplus::Ok) return {};
  picture.size = size;
  picture.own = own;
  return picture;
}

ShownPicture pictureAtSize(std::string_view file, Size size) {
  if (size.width <= 0 || size.height <= 0) return {};
  const std::unique_ptr<Gdiplus::Bitmap> opened = openPicture(file);
  if (!opened) return {};
  const Size own{static_cast<int>(opened->GetWidth()), static_cast<int>(opened->GetHeight())};
  ShownPicture shown = blankPicture(size, own);
  if (!shown || !drawInto(*shown.bitmap, *opened, {0, 0, own.width, own.height})) return {};
  return shown;
}

ShownPicture pictureFromPixels(std::string_view pixelBytes, Size size, Size own) {
  if (size.width <= 0 || size.height <= 0 ||
      pixelBytes.size() != static_cast<std::size_t>(size.width) * size.height * 4)
    return {};
  ShownPicture shown = blankPicture(size, own);
  if (shown) std::memcpy(shown.pixels.data(), pixelBytes.data(), pixelBytes.size());
  return shown;
}

MemoryBitmap coveringPicture(std::string_view file, Size area) {
  if (area.width <= 0 || area.height <= 0) return {};
  return coveringPicture(openPicture(file).get(), area);
}

MemoryBitmap coveringPicture(Gdiplus::Bitmap* picture, Size area) {
  if (picture == nullptr || area.width <= 0 || area.height <= 0) return {};
  const Rect cut = coveringCut(
      {static_cast<int>(picture->GetWidth()), static_cast<int>(picture->GetHeight())}, area);
  MemoryBitmap covering(area.width, area.height);
  if (covering.empty()) return {};
  // GDI+ draws straight into the bitmap's own pixels (top row first, 0x00RRGGBB).
  Gdiplus::Bitmap target(area.width, area.height, area.width * 4, PixelFormat32bppRGB,
                         reinterpret_cast<BYTE*>(covering.pixels()));
  if (target.GetLastStatus() != Gdiplus::Ok || !drawInto(target, *picture, cut)) return {};
  return covering;
}

MemoryBitmap coveringFromPixels(std::string_view pixelBytes, Size area) {
  if (area.width <= 0 || area.height <= 0 ||
      pixelBytes.size() != static_cast<std::size_t>(area.width) * area.height * 4)
    return {};
  MemoryBitmap covering(area.width, area.height);
  if (!covering.empty()) std::memcpy(covering.pixels(), pixelBytes.data(), pixelBytes.size());
  return covering;
}

PictureDecoding::PictureDecoding(std::string_view file) {
  const auto decode = [file] {
    std::unique_ptr<Gdiplus::Bitmap> picture = openPicture(file);
    if (!picture) return picture;
    // GDI+ may leave the decoding to the first drawing; reading the bits does it here.
    Gdiplus::Rect whole(0, 0, static_cast<INT>(picture->GetWidth()),
                        static_cast<INT>(picture->GetHeight()));
    Gdiplus::BitmapData bits{};
    const auto format = picture->GetPixelFormat();
    if (picture->LockBits(&whole, Gdiplus::ImageLockModeRead, format, &bits) == Gdiplus::Ok) {
      picture->UnlockBits(&bits);
    }
    return picture;
  };
  try {
    decoded_ = std::async(std::launch::async, decode);
  } catch (const std::system_error&) {
    // No thread to be had: the picture is decoded when it is taken.
    decoded_ = std::async(std::launch::deferred, decode);
  }
}

std::unique_ptr<Gdiplus::Bitmap> PictureDecoding::take() {
  return decoded_.valid() ? decoded_.get() : nullptr;
}

}  // namespace larkbox::win
