// A 32-bit top-down DIB section with a memory DC of its own: the back buffer the scene
// is painted into, the background picture, the edit box's ground. Empty (no DC, no
// pixels) when Windows cannot make it; drawing from an empty one does nothing.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace larkbox::win {

class MemoryBitmap final {
 public:
  MemoryBitmap() = default;
  MemoryBitmap(int width, int height);
  ~MemoryBitmap();
  MemoryBitmap(MemoryBitmap&& other) noexcept;
  MemoryBitmap& operator=(MemoryBitmap&& other) noexcept;
  MemoryBitmap(const MemoryBitmap&) = delete;
  MemoryBitmap& operator=(const MemoryBitmap&) = delete;

  bool empty() const { return dc_ == nullptr; }
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  // Rows of width pixels, 0x00RRGGBB, top row first.
  std::uint32_t* pixels() const { return pixels_; }
  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t bytes() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
  }

 private:
  void release();

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace larkbox::win
