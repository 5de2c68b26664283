#include "win/pictures.h"

#include <shlwapi.h>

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

// Draws the whole source into a new premultiplied picture of this size; null when
// GDI+ cannot (an undecodable image shows here, as GDI+ decodes only when drawing).
std::unique_ptr<Gdiplus::Bitmap> drawnCopy(Gdiplus::Bitmap& source, int width, int height,
                                           Gdiplus::InterpolationMode interpolation) {
  if (width <= 0 || height <= 0) return nullptr;
  auto copy = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppPARGB);
  if (copy->GetLastStatus() != Gdiplus::Ok) return nullptr;
  Gdiplus::Graphics graphics(copy.get());
  graphics.SetInterpolationMode(interpolation);
  graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
  // Edge pixels are not blended with the transparency beyond the picture.
  Gdiplus::ImageAttributes edges;
  edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  const Gdiplus::Status drawn = graphics.DrawImage(
      &source, Gdiplus::Rect(0, 0, width, height), 0, 0, static_cast<INT>(source.GetWidth()),
      static_cast<INT>(source.GetHeight()), Gdiplus::UnitPixel, &edges);
  if (drawn != Gdiplus::Ok) return nullptr;
  return copy;
}

// The pixels of part of a picture as 0x00RRGGBB, decoded into a block of our own;
// empty when GDI+ cannot decode them.
std::vector<std::uint32_t> readPixels(Gdiplus::Bitmap& picture, Rect part) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(part.width) *
                                    static_cast<std::size_t>(part.height));
  Gdiplus::BitmapData data{};
  data.Width = static_cast<UINT>(part.width);
  data.Height = static_cast<UINT>(part.height);
  data.Stride = part.width * 4;
  data.PixelFormat = PixelFormat32bppRGB;
  data.Scan0 = pixels.data();
  Gdiplus::Rect area(part.left, part.top, part.width, part.height);
  if (picture.LockBits(&area, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                       PixelFormat32bppRGB, &data) != Gdiplus::Ok) {
    return {};
  }
  picture.UnlockBits(&data);
  return pixels;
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

std::unique_ptr<Gdiplus::Bitmap> decodePicture(std::string_view file) {
  const std::unique_ptr<Gdiplus::Bitmap> opened = openPicture(file);
  if (!opened) return nullptr;
  return drawnCopy(*opened, static_cast<int>(opened->GetWidth()),
                   static_cast<int>(opened->GetHeight()),
                   Gdiplus::InterpolationModeNearestNeighbor);
}

std::unique_ptr<Gdiplus::Bitmap> scaledPicture(Gdiplus::Bitmap& picture, int width, int height) {
  return drawnCopy(picture, width, height, Gdiplus::InterpolationModeHighQualityBilinear);
}

std::vector<std::uint32_t> coveringPixels(std::string_view file, Size area) {
  if (area.width <= 0 || area.height <= 0) return {};
  const std::unique_ptr<Gdiplus::Bitmap> picture = openPicture(file);
  if (!picture) return {};
  const Size whole{static_cast<int>(picture->GetWidth()), static_cast<int>(picture->GetHeight())};
  const Rect cut = coveringCut(whole, area);
  if (cut.width < area.width || cut.height < area.height) {
    // A picture smaller than the window: GDI+ enlarges the cut instead.
    Gdiplus::Bitmap enlarged(area.width, area.height, PixelFormat32bppRGB);
    Gdiplus::Graphics graphics(&enlarged);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    if (graphics.DrawImage(picture.get(), Gdiplus::Rect(0, 0, area.width, area.height), cut.left,
                           cut.top, cut.width, cut.height, Gdiplus::UnitPixel) != Gdiplus::Ok) {
      return {};
    }
    return readPixels(enlarged, {0, 0, area.width, area.height});
  }
  // The cut is decoded straight into our own block and stretched there.
  std::vector<std::uint32_t> pixels = readPixels(*picture, cut);
  if (pixels.empty()) return {};
  stretchInPlace(pixels.data(), {cut.width, cut.height}, area);
  pixels.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
  pixels.shrink_to_fit();
  return pixels;
}

}  // namespace larkbox::win
