// The picture-fitting rules both windows share: the cut of the background that covers
// the window, and the nearest-pixel stretch done in place. The Qt window test checks
// them against Qt's own scaling; these rows pin reference values on both platforms.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "layout/picture_fit.h"

namespace larkbox {
namespace {

TEST(PictureFit, CoveringCut) {
  struct Row {
    std::string what;
    Size picture;
    Size area;
    Rect cut;
  };
  const Row rows[] = {
      {"the background for the window", {1920, 927}, {621, 742}, {572, 0, 775, 927}},
      {"a tall picture in a wide area", {300, 1000}, {640, 480}, {0, 387, 300, 225}},
      {"same proportions: all of it", {1242, 1484}, {621, 742}, {0, 0, 1242, 1484}},
      {"empty area: all of it", {40, 30}, {0, 10}, {0, 0, 40, 30}},
      {"empty picture", {0, 0}, {621, 742}, {0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(coveringCut(row.picture, row.area), row.cut);
  }
}

TEST(PictureFit, StretchInPlacePicksTheNearestPixelFromTheCentre) {
  // Six pixels numbered 0..5 in a row, halved: each target pixel takes the source
  // pixel under its centre, and a centre on a border between two falls to the left
  // one (Qt's sampling starts half a step in, less one 16.16 unit).
  std::vector<std::uint32_t> row = {0, 1, 2, 3, 4, 5};
  stretchInPlace(row.data(), {6, 1}, {3, 1});
  EXPECT_EQ((std::vector<std::uint32_t>{row[0], row[1], row[2]}),
            (std::vector<std::uint32_t>{0, 2, 4}));

  // Two rows of three, to one row of two: the first row, its first and last pixel.
  std::vector<std::uint32_t> block = {10, 11, 12, 20, 21, 22};
  stretchInPlace(block.data(), {3, 2}, {2, 1});
  EXPECT_EQ(block[0], 10U);
  EXPECT_EQ(block[1], 12U);
}

TEST(PictureFit, StretchInPlaceNeverEnlarges) {
  std::vector<std::uint32_t> pixels = {1, 2, 3, 4};
  stretchInPlace(pixels.data(), {2, 2}, {3, 2});
  stretchInPlace(pixels.data(), {2, 2}, {0, 0});
  EXPECT_EQ(pixels, (std::vector<std::uint32_t>{1, 2, 3, 4}));
  stretchInPlace(pixels.data(), {2, 2}, {2, 2});
  EXPECT_EQ(pixels, (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace larkbox
