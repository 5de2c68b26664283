// Tables of the text operations' edge rules. Strings use GBK byte escapes; "\xB0" is a
// lead byte, so in "\xB0" "a" the "a" is the second byte of one character.
#include "text/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace larkbox {
namespace {

constexpr auto kIgnore = CaseMode::IgnoreAsciiCase;
constexpr auto kExact = CaseMode::Sensitive;

std::string show(const Text& t) {
  std::string out;
  for (unsigned char c : t.str()) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

TEST(TextValue, ConstructionKeepsBytesBeforeTheFirstZero) {
  EXPECT_EQ(Text(std::string("ab\0cd", 5)).str(), "ab");
  EXPECT_EQ(Text(std::string_view("\0x", 2)).str(), "");
  EXPECT_EQ(Text(static_cast<const char*>(nullptr)), Text());
  EXPECT_EQ(Text(""), Text());  // the empty text is the absent text
}

struct FindRow {
  Text text;
  Text sought;
  std::optional<int> start;
  CaseMode mode;
  int expected;
};

TEST(FindText, Table) {
  const std::vector<FindRow> rows = {
      // An empty sought text gives 1 (not the start) when the region holds a byte.
      {"abc", "", std::nullopt, kExact, 1},
      {"", "", std::nullopt, kExact, -1},
      {"abc", "", 3, kExact, 1},
      {"abc", "", 4, kExact, -1},
      // Start positions: 1 or less, or left out, mean the first byte.
      {"abcabc", "c", 4, kExact, 6},
      {"abcabc", "c", 0, kExact, 3},
      {"abcabc", "c", -5, kExact, 3},
      {"abcabc", "c", std::nullopt, kExact, 3},
      {"abcabc", "c", 10, kExact, -1},
      {"abcabc", "c", 6, kExact, 6},
      {"abcabc", "c", 7, kExact, -1},
      {"", "a", std::nullopt, kExact, -1},
      {"ab", "abc", std::nullopt, kExact, -1},
      {"abcab", "ab", 2, kExact, 4},
      // ASCII case folding.
      {"X-Content-TYPE: a", "content-type", std::nullopt, kIgnore, 3},
      {"X-Content-TYPE: a", "content-type", std::nullopt, kExact, -1},
      {"abc", "ABC", std::nullopt, kIgnore, 1},
      // Only A-Z fold: '@' and '[' sit next to the letters but are not letters.
      {"@[", "`{", std::nullopt, kIgnore, -1},
      // A match never begins on the second byte of a double-byte character.
      {"\xB0"
       "a",
       "a", std::nullopt, kExact, -1},
      {"\xB0"
       "a"
       "a",
       "a", std::nullopt, kExact, 3},
      {"\xB0"
       "A"
       "a",
       "a", std::nullopt, kIgnore, 3},
      {"\xB0\xB1\xB2", "\xB1\xB2", std::nullopt, kExact, -1},
      {"\xB0\xB1\xB1\xB2", "\xB1\xB2", std::nullopt, kExact, 3},
      {"\xB0"
       "ab",
       "ab", std::nullopt, kExact, -1},
      // Alignment counts from the region start: a start on a trail byte makes it a
      // unit of its own.
      {"\xB0"
       "a"
       "a",
       "a", 2, kExact, 2},
      {"\xB0\xB1\xB2", "\xB1\xB2", 2, kExact, 2},
      // Trail bytes fold under ignoreCase too.
      {"\xB0"
       "A",
       "\xB0"
       "a",
       std::nullopt, kIgnore, 1},
      {"\xB0"
       "A",
       "\xB0"
       "a",
       std::nullopt, kExact, -1},
      // A lead byte that ends the text is a unit of its own; nothing reads past it.
      {"ab\xB0", "\xB0", std::nullopt, kExact, 3},
      {"a\xB0",
       "\xB0"
       "x",
       std::nullopt, kExact, -1},
      {"\xB0\xB1\xB2", "\xB2", std::nullopt, kExact, 3},
  };
  for (const FindRow& row : rows) {
    SCOPED_TRACE(show(row.text) + " / " + show(row.sought));
    EXPECT_EQ(findText(row.text, row.sought, row.start, row.mode), row.expected);
  }
}

TEST(FindText, ManyCandidatesOnTrailBytesStillFindTheAlignedMatch) {
  // Every "a" but the last is a trail byte, so the fast candidate search keeps
  // landing off a character boundary and the search must switch strategies.
  std::string hay;
  for (int i = 0; i < 20000; ++i)
    hay +=
        "\xB0"
        "a";
  EXPECT_EQ(findText(Text(hay), "a"), -1);
  EXPECT_EQ(findText(Text(hay + "a"), "a"), 40001);
  EXPECT_EQ(findText(Text(hay + "a\xB0"
                                "a"),
                     "a\xB0"),
            40001);
  EXPECT_EQ(findText(Text(hay + "A"), "a", std::nullopt, kIgnore), 40001);
  EXPECT_EQ(findText(Text(hay), "a", 2), 2);
}

TEST(FindText, LongPeriodicNeedle) {
  const std::string needle(300, 'a');
  const std::string hay = std::string(1000, 'a').replace(500, 1, "b");
  EXPECT_EQ(findText(Text(hay), Text(needle)), 1);
  EXPECT_EQ(findText(Text(hay), Text(needle + "b")), 201);
  EXPECT_EQ(findText(Text(hay), Text(needle + "bb")), -1);
  EXPECT_EQ(findText(Text(hay), Text(needle), 300), 502);
  EXPECT_EQ(findText(Text(hay), Text("B" + needle), std::nullopt, kIgnore), 501);
}

struct ReverseRow {
  Text text;
  Text sought;
  CaseMode mode;
  int expected;
};

TEST(FindTextReverse, Table) {
  const std::vector<ReverseRow> rows = {
      {"host:80:90", ":", kExact, 8},
      {"host", ":", kExact, -1},
      {"", ":", kExact, -1},
      {"aaa", "aa", kExact, 2},  // overlapping matches count
      {"a\xB0"
       "a",
       "a", kExact, 1},
      {"\xB0:", ":", kExact, -1},
      {"AbAB", "ab", kIgnore, 3},
      {"AbAB", "ab", kExact, -1},
      {"ab", "abc", kExact, -1},
      // An empty sought text matches at every candidate; the last is the last character.
      {"ab", "", kExact, 2},
      {"a\xB0\xB1", "", kExact, 2},
      {"", "", kExact, -1},
  };
  for (const ReverseRow& row : rows) {
    SCOPED_TRACE(show(row.text) + " / " + show(row.sought));
    EXPECT_EQ(findTextReverse(row.text, row.sought, row.mode), row.expected);
  }
}

TEST(Cutting, LeftRightMidCountPlainBytes) {
  struct Row {
    Text actual;
    Text expected;
  };
  const std::vector<Row> rows = {
      {textLeft("abc", 5), "abc"},
      {textLeft("abc", -2), ""},
      {textLeft("abc", 0), ""},
      {textLeft("abc", 2), "ab"},
      {textRight("abc", 2), "bc"},
      {textRight("abc", 9), "abc"},
      {textRight("abc", 0), ""},
      {textRight("abc", INT_MIN), ""},
      // A start below 1 is not moved up: the result is empty, not "ab".
      {textMid("abc", 0, 2), ""},
      {textMid("abc", 2, 10), "bc"},
      {textMid("abc", 3, 1), "c"},
      {textMid("abc", 4, 1), ""},
      {textMid("abc", 1, 0), ""},
      {textMid("abc", 1, INT_MAX), "abc"},
      // Cutting ignores double-byte characters and may split one.
      {textLeft("\xB0\xB1"
                "c",
                1),
       "\xB0"},
      {textMid("\xB0\xB1"
               "c",
               2, 2),
       "\xB1"
       "c"},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].actual, rows[i].expected) << show(rows[i].actual);
  }
  EXPECT_EQ(textLength("\xB0\xB1"
                       "c"),
            3);
  EXPECT_EQ(textLength(""), 0);
}

TEST(ToLower, FoldsAsciiLettersOutsideDoubleByteCharacters) {
  EXPECT_EQ(toLower("ABC xyz 09@[`{"), Text("abc xyz 09@[`{"));
  // "A" after a lead byte is the second byte of a character and stays.
  EXPECT_EQ(toLower("\xB0"
                    "AZ"),
            Text("\xB0"
                 "Az"));
  EXPECT_EQ(toLower("Q\xB0"), Text("q\xB0"));
  EXPECT_EQ(toLower(""), Text());
}

TEST(ToInteger, Table) {
  struct Row {
    Text text;
    int expected;
  };
  const std::vector<Row> rows = {
      {"\xA3\xB8\xA3\xB0\xA3\xB8\xA3\xB0", 8080},  // full-width 8080
      {" 12ab", 12},
      {"abc", 0},
      {"", 0},
      {"-42", -42},
      {"+7", 7},
      {"\xA3\xAD\xA3\xB5", -5},  // full-width minus, full-width 5
      {"\xA3\xAB"
       "3",
       3},  // full-width plus
      {"\xA1\xA1\xA1\xA1"
       "9",
       9},  // ideographic spaces are skipped
      {"\t\n\v\f\r 15", 15},
      {"+-3", 0},
      {"- 3", 0},
      {"1\xA3\xB2"
       "3",
       123},  // half- and full-width digits mixed
      {"\xB0"
       "5",
       0},  // a "5" that is a trail byte is no digit
      {"8\xB0", 8},
      {"007", 7},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      // Out of range saturates.
      {"2147483648", INT_MAX},
      {"-99999999999999999999", INT_MIN},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(show(row.text));
    EXPECT_EQ(toInteger(row.text), row.expected);
  }
}

TEST(Spaces, TrimAndRemove) {
  struct Row {
    Text text;
    Text trimmed;
    Text removed;
  };
  const std::vector<Row> rows = {
      {"  a b  ", "a b", "ab"},
      {"\tab\r", "\tab\r", "\tab\r"},  // tab and carriage return are not spaces
      {"\xA1\xA1"
       "ab",
       "ab", "ab"},
      {"a\xA1\xA1", "a", "a"},
      {" \xA1\xA1 ", "", ""},
      {"", "", ""},
      {"   ", "", ""},
      // A space byte that is the second byte of a character is no space.
      {"\xB0 ", "\xB0 ", "\xB0 "},
      {" \xB0 x ", "\xB0 x", "\xB0 x"},
      // 0xB0 0xA1 is one character; the 0xA1 after it is a lone byte, not half a space.
      {"\xB0\xA1\xA1", "\xB0\xA1\xA1", "\xB0\xA1\xA1"},
      {"\xA1", "\xA1", "\xA1"},
      {"a\xA1\xA1\xA1", "a\xA1\xA1\xA1", "a\xA1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(show(row.text));
    EXPECT_EQ(trimSpaces(row.text), row.trimmed) << show(trimSpaces(row.text));
    EXPECT_EQ(removeSpaces(row.text), row.removed) << show(removeSpaces(row.text));
  }
}

struct ReplaceRow {
  Text text;
  Text sought;
  Text replacement;
  std::optional<int> start;
  std::optional<int> count;
  CaseMode mode;
  Text expected;
};

TEST(ReplaceText, Table) {
  const auto all = std::nullopt;
  const std::vector<ReplaceRow> rows = {
      {"a,b,c", ",", ";", all, all, kExact, "a;b;c"},
      {"a,b,c", ",", "", all, all, kExact, "abc"},
      {"a,b,c", ",", ";", 3, all, kExact, "a,b;c"},
      {"a,b,c", ",", ";", 2, all, kExact, "a;b;c"},
      {"a,b,c", ",", ";", 0, all, kExact, "a;b;c"},
      {"a,b,c", ",", ";", -3, all, kExact, "a;b;c"},
      {"a,b,c", ",", ";", all, 1, kExact, "a;b,c"},
      {"a,b,c,d", ",", ";", 3, 1, kExact, "a,b;c,d"},
      {"a,b,c", ",", ";", all, 0, kExact, "a,b,c"},  // a count of 0 replaces nothing
      {"a,b,c", ",", ";", all, 5, kExact, "a;b;c"},
      {"a,b,c", ",", ";", all, -1, kExact, "a;b;c"},  // a negative count is no limit
      {"a,b,c", ",", ";", 6, all, kExact, "a,b,c"},   // start beyond the end
      {"a,b,c", ",", ";", 5, all, kExact, "a,b,c"},
      {"a,b,c", "", ";", all, all, kExact, "a,b,c"},
      {"", ",", ";", all, all, kExact, ""},
      {"aaaa", "aa", "b", all, all, kExact, "bb"},  // occurrences never overlap
      {"aaa", "aa", "b", all, all, kExact, "ba"},
      {"aXa", "a", "aa", all, all, kExact, "aaXaa"},  // the replacement is not rescanned
      {"Hello HELLO", "hello", "x", all, all, kIgnore, "x x"},
      {"Hello HELLO", "hello", "x", all, all, kExact, "Hello HELLO"},
      // Second bytes of characters are never the start of a match...
      {"\xB0"
       "aa",
       "a", "b", all, all, kExact,
       "\xB0"
       "ab"},
      {"\xB0\xB1\xB1\xB2", "\xB1\xB2", "-", all, all, kExact, "\xB0\xB1-"},
      // ...counting from the start position.
      {"\xB0"
       "aa",
       "a", "b", 2, all, kExact,
       "\xB0"
       "bb"},
      // Trail bytes fold too.
      {"\xB0"
       "A!",
       "\xB0"
       "a",
       "z", all, all, kIgnore, "z!"},
      // A match may end in the middle of a character; the scan resumes right after it.
      {"\xB0\xB1"
       "a",
       "\xB0", "", all, all, kExact,
       "\xB1"
       "a"},
      {"ab\xB0", "\xB0", "c", all, all, kExact, "abc"},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ReplaceRow& row = rows[i];
    SCOPED_TRACE("row " + std::to_string(i) + ": " + show(row.text));
    const Text got =
        replaceText(row.text, row.sought, row.replacement, row.start, row.count, row.mode);
    EXPECT_EQ(got, row.expected) << show(got);
  }
  EXPECT_EQ(replaceText("a,b", ","), Text("ab"));  // a left-out replacement is empty
}

struct SplitRow {
  Text text;
  std::optional<Text> delimiter;
  std::optional<int> maxCount;
  TextArray expected;
};

TEST(SplitText, Table) {
  const auto none = std::nullopt;
  const std::vector<SplitRow> rows = {
      {"a;;b;", Text(";"), none, {"a", "", "b"}},  // touching delimiters, none at the end
      {";a", Text(";"), none, {"", "a"}},
      {"", Text(";"), none, {}},
      {"a,b", none, none, {"a", "b"}},  // the default delimiter is ","
      {"a;b", none, none, {"a;b"}},
      {"a,b", Text(""), none, {"a,b"}},  // an empty one gives the whole text
      {",,", none, none, {"", ""}},
      {",", none, none, {""}},
      {"abc", none, none, {"abc"}},
      {"a,b,c", none, 2, {"a", "b"}},
      {"a,b,c", none, 1, {"a"}},
      {"a,b,c", none, 3, {"a", "b", "c"}},
      {"a,b,", none, 2, {"a", "b"}},
      {"a,b,c", none, 0, {}},
      {"a,b,c", none, -1, {}},
      {"a,,,b", Text(",,"), none, {"a", ",b"}},
      {"a<>b<>", Text("<>"), none, {"a", "b"}},
      {"aXbxc", Text("x"), none, {"aXb", "c"}},   // always case-sensitive
      {"\xB0,a,b", none, none, {"\xB0,a", "b"}},  // "," as a second byte is no delimiter
      {"\xB0\xB1,", Text("\xB1,"), none, {"\xB0\xB1,"}},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SplitRow& row = rows[i];
    SCOPED_TRACE("row " + std::to_string(i) + ": " + show(row.text));
    EXPECT_EQ(splitText(row.text, row.delimiter, row.maxCount), row.expected);
  }
}

TEST(BytesOps, Table) {
  EXPECT_EQ(textToBytes(""), Bytes());
  EXPECT_EQ(textToBytes("ab").str(), "ab");
  EXPECT_EQ(bytesToText(Bytes("ab\0cd", 5)), Text("ab"));
  EXPECT_EQ(bytesToText(Bytes("abc", 3)), Text("abc"));
  EXPECT_EQ(bytesToText(Bytes()), Text());
  EXPECT_EQ(blankText(3), Text("   "));
  EXPECT_EQ(blankText(0), Text());
  EXPECT_EQ(blankText(-1), Text());
  EXPECT_EQ(blankBytes(2), Bytes(std::string(2, '\0')));
  EXPECT_EQ(blankBytes(0), Bytes());
  EXPECT_EQ(blankBytes(-4), Bytes());
  const Bytes zeros("a\0b\0", 4);
  EXPECT_EQ(bytesLeft(zeros, 3), Bytes("a\0b", 3));
  EXPECT_EQ(bytesLeft(zeros, 10), zeros);
  EXPECT_EQ(bytesLeft(zeros, 0), Bytes());
  EXPECT_EQ(bytesLeft(zeros, -1), Bytes());
  EXPECT_EQ(concatBytes({Bytes(), Bytes()}), Bytes());
  EXPECT_EQ(concatBytes({zeros, Bytes(), Bytes("x", 1)}), Bytes("a\0b\0x", 5));
  EXPECT_EQ(concatText({"", "x"}), Text("x"));
  EXPECT_EQ(concatText({"a", "", "b", "c"}), Text("abc"));
  EXPECT_EQ(compareBytes(zeros, Bytes("a\0b\0", 4)), 0);
  EXPECT_NE(compareBytes(zeros, Bytes("a\0b", 3)), 0);
  EXPECT_NE(compareBytes(zeros, Bytes("a\0c\0", 4)), 0);
  EXPECT_EQ(compareBytes(Bytes(), Bytes()), 0);
}

TEST(CompareText, UnsignedBytesShorterPrefixFirst) {
  EXPECT_EQ(compareText("", Text()), 0);
  EXPECT_EQ(compareText("abc", "abc"), 0);
  EXPECT_LT(compareText("a", "b"), 0);
  EXPECT_GT(compareText("b", "a"), 0);
  EXPECT_LT(compareText("ab", "abc"), 0);
  EXPECT_GT(compareText("abc", ""), 0);
  EXPECT_GT(compareText("\x80", "a"), 0);  // 0x80 orders above ASCII
  EXPECT_NE(compareText("A", "a"), 0);
}

TEST(NumberText, IntAndReal) {
  EXPECT_EQ(intToText(0), Text("0"));
  EXPECT_EQ(intToText(100), Text("100"));
  EXPECT_EQ(intToText(-5), Text("-5"));
  EXPECT_EQ(intToText(INT_MIN), Text("-2147483648"));
  EXPECT_EQ(intToText(INT_MAX), Text("2147483647"));
  struct Row {
    double value;
    Text expected;
  };
  const std::vector<Row> rows = {
      {0.1, "0.1"},
      {3, "3"},
      {2.5, "2.5"},
      {1e20, "1e+020"},
      {0.00001, "1e-005"},
      {1.5e-5, "1.5e-005"},
      {0.0001, "0.0001"},
      {-0.0001, "-0.0001"},
      {1e100, "1e+100"},
      {1e-300, "1e-300"},
      {1234567890123.0, "1234567890123"},
      {12345678901234.0, "1.234567890123e+013"},
      {1.0 / 3.0, "0.3333333333333"},
      {0, "0"},
      {-2.75, "-2.75"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(realToText(row.value), row.expected) << show(realToText(row.value));
  }
}

TEST(TextArrayOps, OneBasedWithEmptyOutside) {
  TextArray array;
  EXPECT_EQ(arraySize(array), 0);
  EXPECT_EQ(arrayItem(array, 1), Text());
  Text item = "x";
  arrayAppend(array, item);
  item = "changed";  // the array holds a copy
  arrayAppend(array, "y");
  EXPECT_EQ(arraySize(array), 2);
  EXPECT_EQ(arrayItem(array, 1), Text("x"));
  EXPECT_EQ(arrayItem(array, 2), Text("y"));
  EXPECT_EQ(arrayItem(array, 0), Text());
  EXPECT_EQ(arrayItem(array, 3), Text());
  EXPECT_EQ(arrayItem(array, -1), Text());
}

}  // namespace
}  // namespace larkbox
