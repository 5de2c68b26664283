#include "text/delimited.h"

#include <gtest/gtest.h>

#include <vector>

namespace larkbox {
namespace {

struct BetweenRow {
  Text text;
  Text startMarker;
  Text endMarker;
  std::optional<int> start;
  CaseMode mode;
  Text expected;
};

TEST(TextBetween, Table) {
  const auto none = std::nullopt;
  const auto fold = CaseMode::IgnoreAsciiCase;
  const auto exact = CaseMode::Sensitive;
  const Text quote = kQuotePlaceholder;
  const std::vector<BetweenRow> rows = {
      {"a[b]c", "[", "]", none, fold, "b"},
      {"a[b]c", "[", "x", none, fold, ""},
      {"a[b]c", "x", "]", none, fold, ""},
      {"a[]c", "[", "]", none, fold, ""},     // markers back to back
      {"]a[", "[", "]", none, fold, ""},      // end marker only before the start
      {"[a][b]", "[", "]", none, fold, "a"},  // first start, first end after it
      {"[a][b]", "[", "]", 3, fold, "b"},
      {"[a][b]", "[", "]", 0, fold, "a"},
      {"<A>x</a>", "<a>", "</A>", none, fold, "x"},  // markers ignore ASCII case...
      {"<A>x</a>", "<a>", "</A>", none, exact, ""},  // ...unless asked not to
      {"<a>x</a>", "<a>", "</a>", none, exact, "x"},
      // The placeholder stands for a double quote, in either marker.
      {"name=\"abc\";", concatText({"name=", quote}), quote, none, fold, "abc"},
      {"avatar:\"ab12\",", concatText({"avatar:", quote}), concatText({quote, ","}), none, fold,
       "ab12"},
      // An end marker that is the second byte of a character is not an end.
      {"[\xB0]x]", "[", "]", none, fold, "\xB0]x"},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BetweenRow& row = rows[i];
    SCOPED_TRACE("row " + std::to_string(i) + ": " + row.text.str());
    EXPECT_EQ(textBetween(row.text, row.startMarker, row.endMarker, row.start, row.mode),
              row.expected);
  }
}

TEST(HeaderValue, Table) {
  struct Row {
    Text line;
    Text expected;
  };
  const std::vector<Row> rows = {
      {"Date: 10:20:30", "10:20:30"},  // only the first colon counts
      {"no colon here", ""},
      {"Name:", ""},
      {"Name:   ", ""},
      {"Host:\xA1\xA1"
       "example \xA1\xA1",
       "example"},
      {"X:\tv\r", "\tv\r"},  // tab and carriage return are kept
      {":v", "v"},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line.str());
    EXPECT_EQ(headerValue(row.line), row.expected);
  }
}

TEST(CookieName, Table) {
  struct Row {
    Text entry;
    Text expected;
  };
  const std::vector<Row> rows = {
      {" sid =abc", "sid"}, {"flag", "flag"}, {"=x", ""}, {"a=b=c", "a"}, {"  ", ""}, {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entry.str());
    EXPECT_EQ(cookieName(row.entry), row.expected);
  }
}

}  // namespace
}  // namespace larkbox
