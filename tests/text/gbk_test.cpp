#include "text/gbk.h"

#include <gtest/gtest.h>

namespace larkbox {
namespace {

TEST(Gbk, Smoke) {
  EXPECT_EQ(gbkToUtf8("\xD2\xFD\xBA\xC5"), "\xE5\xBC\x95\xE5\x8F\xB7");
  EXPECT_EQ(utf8ToGbk("\xE5\xBC\x95\xE5\x8F\xB7"), Text("\xD2\xFD\xBA\xC5"));
}

}  // namespace
}  // namespace larkbox
