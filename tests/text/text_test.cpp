#include "text/text.h"

#include <gtest/gtest.h>

namespace larkbox {
namespace {

TEST(FindText, Smoke) {
  EXPECT_EQ(findText("abcabc", "c", 4), 6);
  EXPECT_EQ(findText("abc", ""), 1);
  EXPECT_EQ(findText("", ""), -1);
  EXPECT_EQ(findText("\xB0" "a" "a", "a"), 3);
}

}  // namespace
}  // namespace larkbox
