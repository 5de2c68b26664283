#include "app/kept_start_pictures.h"

#include <QImageReader>
#include <QResource>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "layout/drawn_pictures_file.h"

namespace larkbox::app {
namespace {

// The numbers the kept file knows the start pictures by: the background, the title
// icon, the window's icon, and each table picture as this plus its Picture value.
constexpr int kBackground = 1;
constexpr int kTitleIcon = 2;
constexpr int kWindowIcon = 3;
constexpr int kFirstTablePicture = 16;

// One start picture: its number, its file, the size it is shown at (invalid: its own)
// and where it goes.
struct StartPicture final {
  int number;
  QString path;
  QSize shown;
  QImage* image;
};

std::vector<StartPicture> startPicturesOf(StartPictures& pictures, QSize backgroundSize,
                                          QSize titleIconSize) {
  std::vector<StartPicture> startPictures = {
      {kBackground, backgroundPicturePath(), backgroundSize, &pictures.background},
      {kTitleIcon, titleIconPath(), titleIconSize, &pictures.titleIcon},
      {kWindowIcon, titleIconPath(), QSize(), &pictures.windowIcon}};
  for (const ControlRow& row : layoutTable()) {
    if (row.picture == Picture::None) continue;
    const int number = kFirstTablePicture + static_cast<int>(row.picture);
    if (std::any_of(startPictures.begin(), startPictures.end(),
                    [number](const StartPicture& start) { return start.number == number; }))
      continue;
    startPictures.push_back(
        {number, picturePath(row.picture), QSize(), &pictures.plates[row.picture]});
  }
  return startPictures;
}

// The resource's bytes as compiled in (compressed or not, the same for the same file).
std::string_view resourceBytes(const QString& path) {
  const QResource resource(path);
  if (!resource.isValid() || resource.data() == nullptr) return {};
  return {reinterpret_cast<const char*>(resource.data()),
          static_cast<std::size_t>(resource.size())};
}

Size sizeOf(QSize size) { return {size.width(), size.height()}; }

DrawnPictureKey keyOf(const StartPicture& start, QSize shown) {
  return drawnPictureKey(start.number, resourceBytes(start.path), sizeOf(shown));
}

bool keptFormat(std::uint32_t format) {
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
         format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

bool takeKeptStartPictures(DrawnPictureCache& kept, QSize backgroundSize, QSize titleIconSize,
                           StartPictures& pictures) {
  const Size window = sizeOf(backgroundSize);
  for (const StartPicture& start : startPicturesOf(pictures, backgroundSize, titleIconSize)) {
    // A picture shown at its own size: the file's header says which.
    const QSize shown = start.shown.isValid() ? start.shown : QImageReader(start.path).size();
    const DrawnPicture* found = shown.isValid() ? kept.find(window, keyOf(start, shown)) : nullptr;
    if (found == nullptr || !keptFormat(found->format)) {
      pictures = StartPictures();
      return false;
    }
    QImage image(shown, static_cast<QImage::Format>(found->format));
    if (image.isNull() || static_cast<std::size_t>(image.sizeInBytes()) != found->pixels.size()) {
      pictures = StartPictures();
      return false;
    }
    std::memcpy(image.bits(), found->pixels.data(), found->pixels.size());
    *start.image = std::move(image);
  }
  return true;
}

std::string keptStartPicturesFile(StartPictures pictures, QSize backgroundSize,
                                  QSize titleIconSize) {
  std::vector<QImage> images;  // the pictures in a 32-bit format, alive for the file
  std::vector<DrawnPicture> drawn;
  const std::vector<StartPicture> startPictures =
      startPicturesOf(pictures, backgroundSize, titleIconSize);
  images.reserve(startPictures.size());
  for (const StartPicture& start : startPictures) {
    if (start.image->isNull()) continue;
    QImage image = *start.image;
    if (!keptFormat(image.format())) {
      image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32);
    }
    images.push_back(std::move(image));
    const QImage& held = images.back();
    // The background's own size is not shown anywhere: its drawing's size stands for it.
    drawn.push_back({keyOf(start, held.size()),
                     sizeOf(held.size()),
                     static_cast<std::uint32_t>(held.format()),
                     {reinterpret_cast<const char*>(held.constBits()),
                      static_cast<std::size_t>(held.sizeInBytes())}});
  }
  return drawnPicturesFile(drawn);
}

}  // namespace larkbox::app
