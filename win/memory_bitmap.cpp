/*
 * Pairs a DIB section with a memory DC it stays selected into, so GDI drawing and direct pixel
 * access reach the same memory. The constructor sets the members only once both handles exist, so
 * an object owns both or neither. Moving hands them over and leaves the source empty.
 */
#include "win/memory_bitmap.h"

#include <utility>

namespace larkbox::win {

MemoryBitmap::MemoryBitmap(int width, int height) {
  if (width <= 0 || height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) {
    DeleteObject(bitmap);
    return;
  }
  previous_ = SelectObject(dc, bitmap);
  dc_ = dc;
  bitmap_ = bitmap;
  pixels_ = static_cast<std::uint32_t*>(bits);
  width_ = width;
  height_ = height;
}

MemoryBitmap::~MemoryBitmap() { release(); }

// The members already hold their null defaults here, so the assignment's release() finds nothing
// to free.
MemoryBitmap::MemoryBitmap(MemoryBitmap&& other) noexcept { *this = std::move(other); }

MemoryBitmap& MemoryBitmap::operator=(MemoryBitmap&& other) noexcept {
  if (this != &other) {
    release();
    dc_ = std::exchange(other.dc_, nullptr);
    bitmap_ = std::exchange(other.bitmap_, nullptr);
    previous_ = std::exchange(other.previous_, nullptr);
    pixels_ = std::exchange(other.pixels_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
  }
  return *this;
}

void MemoryBitmap::release() {
  if (dc_ != nullptr) {
    // A bitmap cannot be deleted while a DC holds it, so the DC's original one is selected back
    // before either handle goes.
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  pixels_ = nullptr;
}

}  // namespace larkbox::win
