/*
 * Turns drawn pictures into the bytes of one file and back, and builds the keys that tell whether
 * a kept picture still matches its source. drawnPicturesFile and drawnPicturesIn are mirror
 * images: both rely on the same first line, the same order of eight numbers and the same pixel
 * length, so a change to one needs the same change in the other. Nothing here touches the disk or
 * keeps state between calls.
 */
#include "layout/drawn_pictures_file.h"

#include <zlib.h>

#include <array>
#include <limits>

namespace larkbox {
namespace {

constexpr std::string_view kFirstLine = "larkbox drawn pictures 1\n";
constexpr std::size_t kNumbers = 8;
constexpr std::size_t kHeadingBytes = kNumbers * 4;

// Shifts the low byte out first whatever the machine's byte order: 621 (0x26D) becomes 6D 02 00
// 00.
void putNumber(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The caller makes sure that four bytes remain at this position. The cast to unsigned char keeps a
// byte of 0x80 or more from being sign-extended over the higher bits.
std::uint32_t numberAt(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// Widened before multiplying, so even two sides of the largest int give a product that fits 64
// bits. Sides must not be negative.
std::uint64_t pixelBytes(Size size) {
  return static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height) * 4;
}

// A side of a picture as the file holds it: 1 to the largest int.
bool plausibleSide(std::uint32_t side) {
  return side > 0 && side <= static_cast<std::uint32_t>(std::numeric_limits<int>::max());
}

}  // namespace

DrawnPictureKey drawnPictureKey(int resource, std::string_view file, Size shown) {
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  // zlib takes lengths as uInt; a picture file is far smaller, but go in pieces anyway.
  for (std::string_view rest = file; !rest.empty();) {
    const std::size_t piece = std::min<std::size_t>(rest.size(), 1u << 30);
    crc = static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(rest.data()), static_cast<uInt>(piece)));
    rest.remove_prefix(piece);
  }
  return {resource, static_cast<std::uint32_t>(file.size()), crc, shown};
}

std::string drawnPicturesFileName(Size window) {
  return "drawn-pictures-" + std::to_string(window.width) + "x" + std::to_string(window.height) +
         ".bin";
}

std::uint64_t drawnPicturesFileLimit(Size window) {
  // For 621x742: 25 + 8 * (32 + 1843128) = 14745305 bytes.
  return kFirstLine.size() + 8 * (kHeadingBytes + pixelBytes(window));
}

std::string drawnPicturesFile(std::span<const DrawnPicture> pictures) {
  std::string out(kFirstLine);
  for (const DrawnPicture& picture : pictures) {
    const DrawnPictureKey& key = picture.key;
    // The sides are tested first because pixelBytes would turn a negative one into a huge unsigned
    // number.
    if (key.shown.width <= 0 || key.shown.height <= 0 ||
        picture.pixels.size() != pixelBytes(key.shown))
      continue;
    const std::array<std::uint32_t, kNumbers> numbers = {
        static_cast<std::uint32_t>(key.resource),
        key.fileLength,
        key.fileCrc,
        static_cast<std::uint32_t>(key.shown.width),
        static_cast<std::uint32_t>(key.shown.height),
        static_cast<std::uint32_t>(picture.own.width),
        static_cast<std::uint32_t>(picture.own.height),
        picture.format};
    for (const std::uint32_t number : numbers) putNumber(out, number);
    out += picture.pixels;
  }
  return out;
}

std::vector<DrawnPicture> drawnPicturesIn(std::string_view bytes) {
  if (!bytes.starts_with(kFirstLine)) return {};
  std::vector<DrawnPicture> pictures;
  for (std::size_t at = kFirstLine.size(); at < bytes.size();) {
    // The loop condition keeps at below the size, so this subtraction cannot wrap; one to three
    // stray bytes at the end fail here too.
    if (bytes.size() - at < kHeadingBytes) return {};
    std::array<std::uint32_t, kNumbers> numbers{};
    for (std::size_t i = 0; i < kNumbers; ++i) numbers[i] = numberAt(bytes, at + i * 4);
    at += kHeadingBytes;
    const auto [resource, fileLength, fileCrc, width, height, ownWidth, ownHeight, format] =
        numbers;
    if (!plausibleSide(width) || !plausibleSide(height) || !plausibleSide(ownWidth) ||
        !plausibleSide(ownHeight))
      return {};
    const Size shown{static_cast<int>(width), static_cast<int>(height)};
    const std::uint64_t length = pixelBytes(shown);
    // Compared in 64 bits before the length is narrowed to size_t, so a heading that claims more
    // pixels than remain is refused.
    if (bytes.size() - at < length) return {};
    pictures.push_back({{static_cast<int>(resource), fileLength, fileCrc, shown},
                        {static_cast<int>(ownWidth), static_cast<int>(ownHeight)},
                        format,
                        bytes.substr(at, static_cast<std::size_t>(length))});
    at += static_cast<std::size_t>(length);
  }
  return pictures;
}

}  // namespace larkbox
