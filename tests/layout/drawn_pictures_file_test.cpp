// The file of kept drawings as bytes (layout/drawn_pictures_file.h): what goes in comes
// back, and a file that is not wholly of the format gives nothing at all.
#include "layout/drawn_pictures_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larkbox {
namespace {

std::string pixelsOf(Size size, char fill) {
  return std::string(static_cast<std::size_t>(size.width) * size.height * 4, fill);
}

void putNumber(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A file of one picture heading with these numbers and `pixelBytes` bytes after it.
std::string oneHeading(std::vector<std::uint32_t> numbers, std::size_t pixelBytes) {
  std::string file = "larkbox drawn pictures 1\n";
  for (const std::uint32_t number : numbers) putNumber(file, number);
  return file + std::string(pixelBytes, '\x7F');
}

TEST(DrawnPicturesFile, WhatGoesInComesBack) {
  const std::string background = pixelsOf({3, 2}, '\x11');
  const std::string icon = pixelsOf({1, 1}, '\x22');
  const std::vector<DrawnPicture> pictures = {
      {drawnPictureKey(101, "jpeg bytes", {3, 2}), {3, 2}, 0, background},
      {drawnPictureKey(102, "png bytes", {1, 1}), {36, 36}, 6, icon},
  };
  const std::string file = drawnPicturesFile(pictures);
  const std::vector<DrawnPicture> read = drawnPicturesIn(file);
  ASSERT_EQ(read.size(), 2U);
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].key, pictures[i].key);
    EXPECT_EQ(read[i].own, pictures[i].own);
    EXPECT_EQ(read[i].format, pictures[i].format);
    EXPECT_EQ(read[i].pixels, pictures[i].pixels);
  }
  // No pictures at all is a file too.
  EXPECT_TRUE(drawnPicturesIn(drawnPicturesFile({})).empty());
  EXPECT_EQ(drawnPicturesFile({}), "larkbox drawn pictures 1\n");
}

TEST(DrawnPicturesFile, APictureWhosePixelsDoNotFitItsSizeIsLeftOut) {
  const std::string halfTheRows = pixelsOf({2, 1}, 'x');
  const std::string onePixel = pixelsOf({1, 1}, 'y');
  const std::vector<DrawnPicture> pictures = {
      {drawnPictureKey(101, "a", {2, 2}), {2, 2}, 0, halfTheRows},
      {drawnPictureKey(102, "b", {0, 2}), {2, 2}, 0, ""},
      {drawnPictureKey(103, "c", {1, 1}), {1, 1}, 0, onePixel},
  };
  const std::vector<DrawnPicture> read = drawnPicturesIn(drawnPicturesFile(pictures));
  ASSERT_EQ(read.size(), 1U);
  EXPECT_EQ(read[0].key.resource, 103);
}

// Cut anywhere, the file gives nothing: a later start draws everything afresh rather
// than show half a picture.
TEST(DrawnPicturesFile, ACutFileGivesNothing) {
  const std::string first = pixelsOf({2, 3}, 'x');
  const std::string second = pixelsOf({1, 2}, 'y');
  const std::vector<DrawnPicture> pictures = {
      {drawnPictureKey(101, "a", {2, 3}), {2, 3}, 0, first},
      {drawnPictureKey(102, "b", {1, 2}), {5, 5}, 0, second},
  };
  const std::string file = drawnPicturesFile(pictures);
  const std::size_t firstPictureEnd = file.size() - (32 + 8);
  for (std::size_t length = 0; length < file.size(); ++length) {
    SCOPED_TRACE(length);
    // Cut right after the first picture, the file is whole with one picture.
    EXPECT_EQ(drawnPicturesIn(std::string_view(file).substr(0, length)).size(),
              length == firstPictureEnd ? 1U : 0U);
  }
}

TEST(DrawnPicturesFile, AFileNotOfTheFormatGivesNothing) {
  const std::string whole = oneHeading({101, 10, 7, 1, 1, 4, 4, 0}, 4);
  ASSERT_EQ(drawnPicturesIn(whole).size(), 1U);
  struct Row {
    const char* what;
    std::string bytes;
  };
  const Row rows[] = {
      {"another version", "larkbox drawn pictures 2\n" + whole.substr(25)},
      {"no first line", whole.substr(25)},
      {"first line without its end", "larkbox drawn pictures 1"},
      {"a byte left over", whole + "z"},
      {"no width", oneHeading({101, 10, 7, 0, 1, 4, 4, 0}, 0)},
      {"no own height", oneHeading({101, 10, 7, 1, 1, 4, 0, 0}, 4)},
      {"a side beyond any int", oneHeading({101, 10, 7, 0x80000000u, 1, 4, 4, 0}, 4)},
      // 2^31-1 squared pixels: far beyond the file, and beyond 32 bits.
      {"a size beyond any file", oneHeading({101, 10, 7, 0x7FFFFFFF, 0x7FFFFFFF, 4, 4, 0}, 4)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_TRUE(drawnPicturesIn(row.bytes).empty());
  }
}

TEST(DrawnPicturesFile, TheKeyFollowsTheFileAndTheSize) {
  const DrawnPictureKey key = drawnPictureKey(101, "picture bytes", {621, 742});
  EXPECT_EQ(key.resource, 101);
  EXPECT_EQ(key.fileLength, 13U);
  // CRC-32 as zip and PNG know it: "123456789" gives 0xCBF43926.
  EXPECT_EQ(drawnPictureKey(1, "123456789", {1, 1}).fileCrc, 0xCBF43926U);
  EXPECT_EQ(drawnPictureKey(101, "picture bytes", {621, 742}), key);
  EXPECT_NE(drawnPictureKey(101, "picture byteS", {621, 742}), key);
  EXPECT_NE(drawnPictureKey(101, "picture bytes", {932, 1113}), key);
  EXPECT_NE(drawnPictureKey(102, "picture bytes", {621, 742}), key);
  EXPECT_EQ(drawnPicturesFileName({621, 742}), "drawn-pictures-621x742.bin");
  // Room for what the window draws at that size, and not for much more.
  EXPECT_GE(drawnPicturesFileLimit({621, 742}), 3U * 621 * 742 * 4);
  EXPECT_LT(drawnPicturesFileLimit({621, 742}), 10U * 621 * 742 * 4);
}

}  // namespace
}  // namespace larkbox
