#include "text/gbk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larkbox {
namespace {

// GBK bytes and the same characters in UTF-8 and UTF-16.
struct Row {
  Text gbk;
  std::string utf8;
  std::u16string utf16;
};

TEST(Gbk, RoundTrips) {
  const std::vector<Row> rows = {
      {"", "", u""},
      {"abc 123", "abc 123", u"abc 123"},
      {"\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},     // 中文
      {"#\xD2\xFD\xBA\xC5", "#\xE5\xBC\x95\xE5\x8F\xB7", u"#\u5F15\u53F7"},  // #引号
      {"\xA1\xA1", "\xE3\x80\x80", u"\u3000"},                               // ideographic space
      {"\xA3\xB8\xA3\xB0", "\xEF\xBC\x98\xEF\xBC\x90", u"\uFF18\uFF10"},     // full-width 80
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.utf8);
    EXPECT_EQ(gbkToUtf8(row.gbk), row.utf8);
    EXPECT_EQ(utf8ToGbk(row.utf8), row.gbk);
    EXPECT_EQ(gbkToUtf16(row.gbk), row.utf16);
    EXPECT_EQ(utf16ToGbk(row.utf16), row.gbk);
  }
}

TEST(Gbk, WhatCannotBeConvertedBecomesAQuestionMark) {
  // A character GBK cannot hold (an emoji), as UTF-8 and as a UTF-16 surrogate pair.
  EXPECT_EQ(utf8ToGbk("a\xF0\x9F\x98\x80"
                      "b"),
            Text("a?b"));
  EXPECT_EQ(utf16ToGbk(u"a\U0001F600b"), Text("a?b"));
  // Broken input.
  EXPECT_EQ(utf8ToGbk("a\xFF"
                      "b"),
            Text("a?b"));
  EXPECT_EQ(utf8ToGbk("a\xE4\xB8"), Text("a?"));  // cut off at the end
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(utf16ToGbk(lone), Text("a?b"));
  EXPECT_EQ(gbkToUtf8("\xFF"
                      "a"),
            "?a");
  EXPECT_EQ(gbkToUtf8("a\xB0"), "a?");  // a lead byte that ends the text
  EXPECT_EQ(gbkToUtf16("a\xB0"), u"a?");
  // A zero byte cannot enter a Text: the text ends before it.
  EXPECT_EQ(utf8ToGbk(std::string_view("a\0b", 3)), Text("a"));
}

TEST(Gbk, LongTextsConvertWhole) {
  std::string gbk;
  std::string utf8;
  for (int i = 0; i < 5000; ++i) {
    gbk += "x\xD6\xD0";
    utf8 += "x\xE4\xB8\xAD";
  }
  EXPECT_EQ(gbkToUtf8(Text(gbk)), utf8);
  EXPECT_EQ(utf8ToGbk(utf8), Text(gbk));
  EXPECT_EQ(utf16ToGbk(gbkToUtf16(Text(gbk))), Text(gbk));
}

}  // namespace
}  // namespace larkbox
