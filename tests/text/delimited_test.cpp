#include "text/delimited.h"

#include <gtest/gtest.h>

namespace larkbox {
namespace {

TEST(TextBetween, Smoke) {
  EXPECT_EQ(textBetween("a[b]c", "[", "]"), Text("b"));
  EXPECT_EQ(headerValue("Date: 10:20:30"), Text("10:20:30"));
  EXPECT_EQ(cookieName(" sid =abc"), Text("sid"));
}

}  // namespace
}  // namespace larkbox
