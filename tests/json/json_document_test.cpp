// JsonDocument: reading figures by path, parse results, types, counts, member names,
// changes and how copies and sub-documents relate.
#include "json/json_document.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "text/gbk.h"

namespace larkbox {
namespace {

// The line breaks inside the raw literal are plain JSON whitespace. Several tests read this text,
// so a changed figure has to be changed in their expected rows too.
constexpr const char* kOverview = R"({"data":{"detail":{
  "baseInfo":{"RoundsPlayed":152,"Wins":3,"Top10s":2.5,"Kills":0.30000000000000004,
              "KillDeathRatio":1e15},
  "baseData":{"best":{"rank":{"value":1e20},"rating":{"value":0.00001},"wins":{"value":-7}}},
  "LastUpdated":"2026-12-01 10:00",
  "nothing":null, "yes":true, "no":false, "zero":0, "empty":"", "list":[10,20,30],
  "obj":{"a":1,"b":"x"}, "big":1234567890123.4, "small":0.0001
}}})";

std::string str(const Text& text) { return text.str(); }

struct TextRow {
  const char* path;
  const char* expected;
};

// Numbers are written with 13 significant digits and an exponent of at least three digits.
// 1234567890123.4 has 14 digits and loses the last; 0.0001 stays plain while 0.00001 becomes
// 1e-005. A path that leads nowhere gives an empty text, the same as null or an empty string, so
// getText alone cannot tell these apart.
TEST(JsonDocumentGetText, RendersFiguresAsTheLabelsShowThem) {
  JsonDocument doc;
  ASSERT_TRUE(doc.parse(kOverview));
  const std::vector<TextRow> rows = {
      {"data.detail.baseInfo.RoundsPlayed", "152"},
      {"data.detail.baseInfo.Wins", "3"},
      {"data.detail.baseInfo.Top10s", "2.5"},
      {"data.detail.baseInfo.Kills", "0.3"},  // 13 significant digits
      {"data.detail.baseInfo.KillDeathRatio", "1e+015"},
      {"data.detail.baseData.best.rank.value", "1e+020"},
      {"data.detail.baseData.best.rating.value", "1e-005"},
      {"data.detail.baseData.best.wins.value", "-7"},
      {"data.detail.big", "1234567890123"},
      {"data.detail.small", "0.0001"},
      {"data.detail.zero", "0"},
      {"data.detail.LastUpdated", "2026-12-01 10:00"},  // strings come back unchanged
      {"data.detail.empty", ""},
      {"data.detail.nothing", ""},        // null
      {"data.detail.missing", ""},        // no such member
      {"data.detail.missing.value", ""},  // under a missing parent
      {"data.missing.deeper.value", ""},
      {"data.detail.list[1]", "20"},
      {"data.detail.yes", "true"},  // the engine's own text for a boolean
      {"data.detail.obj", "[object Object]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(str(doc.getText(row.path)), row.expected);
  }
}

TEST(JsonDocumentGetText, AsJsonAndBracketPaths) {
  JsonDocument doc;
  ASSERT_TRUE(doc.parse(R"([{"n":"a"},{"n":"b"}])"));
  // The bool is the asJson argument. A path that starts with a bracket is joined to the variable
  // without a dot, so "[1].n" is read as da[1].n; "length" takes the dot and reads da.length. With
  // asJson a string keeps its quotes, which is why the same path gives b in one row and "b" in
  // another.
  const std::vector<std::pair<TextRow, bool>> rows = {
      {{"[1].n", "b"}, false},  // the bracket rule makes a valid reference
      {{"[0]", "{\"n\":\"a\"}"}, true},
      {{"[1].n", "\"b\""}, true},
      {{"[5].n", ""}, false},
      {{"[5]", ""}, true},  // JSON.stringify(undefined): nothing
      {{"length", "2"}, false},
      {{"", "[{\"n\":\"a\"},{\"n\":\"b\"}]"}, true},  // an empty path is the whole value
  };
  for (const auto& [row, asJson] : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(str(doc.getText(row.path, asJson)), row.expected);
  }
}

TEST(JsonDocumentGetText, CarriesChineseTextAcrossTheEngine) {
  JsonDocument doc;
  const Text name = utf8ToGbk("\xe7\x8e\xa9\xe5\xae\xb6\xe4\xb8\x80\xe5\x8f\xb7");  // 玩家一号
  // The name goes in as raw GBK bytes and esc as a JSON escape. Both have to come back as GBK, so
  // the text is converted on its way into the engine and again on its way out.
  ASSERT_TRUE(doc.parse(concatText({"{\"name\":\"", name, "\",\"esc\":\"\\u4e2d\"}"})));
  EXPECT_EQ(doc.getText("name"), name);
  EXPECT_EQ(doc.getText("esc"), utf8ToGbk("\xe4\xb8\xad"));  // 中
  EXPECT_EQ(doc.count(), 2);
}

TEST(JsonDocumentParse, ResultsAndWrappers) {
  struct Row {
    const char* text;
    bool expected;
  };
  // The result says whether a value other than null was loaded: 0 is accepted although it is
  // falsy, and null is refused although it is valid JSON. Whitespace around the text and just
  // inside the parentheses does no harm. For "((1))" the removal leaves (1), which JSON does not
  // allow.
  const std::vector<Row> rows = {
      {"null", false},
      {"{}", true},
      {"[]", true},
      {"0", true},
      {"\"text\"", true},
      {"( {\"a\":1} )", true},
      {"  \r\n\t({\"a\":1})\r\n", true},
      {"\xa1\xa1{\"a\":1}\xa1\xa1", true},  // ideographic spaces around it
      {"((1))", false},                     // only one pair is removed
      {"(", false},
      {"()", false},
      {"", false},
      {"   ", false},
      {"not json", false},
      {"{'a':1}", false},
      {"{\"a\":1,}", false},
      {"{\"a\":1}x", false},
      {"undefined", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    JsonDocument doc;
    EXPECT_EQ(doc.parse(row.text), row.expected);
  }
}

TEST(JsonDocumentParse, AFailedParseEmptiesEveryFigure) {
  JsonDocument doc;
  ASSERT_TRUE(doc.parse(kOverview));
  // Shows that the figure was there before, so the empty text further down comes from the failed
  // parse and not from a wrong path.
  ASSERT_EQ(str(doc.getText("data.detail.baseInfo.RoundsPlayed")), "152");
  EXPECT_FALSE(doc.parse("<html>502 Bad Gateway</html>"));
  EXPECT_EQ(str(doc.getText("data.detail.baseInfo.RoundsPlayed")), "");
  EXPECT_EQ(str(doc.getText("data.detail.LastUpdated")), "");
  // After a failed parse the variable holds null and the engine is still there. A document without
  // an engine differs: it gives Other here and an empty text from toText.
  EXPECT_EQ(doc.typeOf(), JsonValueType::Null);
  EXPECT_EQ(str(doc.toText()), "null");
}

TEST(JsonDocumentParse, StartsAFreshEngineEachTime) {
  JsonDocument doc;
  ASSERT_TRUE(doc.parse(R"({"a":1})"));
  doc.setMember("extra", "x");
  ASSERT_TRUE(doc.parse(R"({"b":2})"));
  // The second value replaces the first as a whole: neither the parsed member nor the one added
  // afterwards is merged into it.
  EXPECT_FALSE(doc.hasMember("a"));
  EXPECT_FALSE(doc.hasMember("extra"));
  EXPECT_EQ(str(doc.toText()), R"({"b":2})");
}

TEST(JsonDocumentTypeOf, CodesForEveryKindOfValue) {
  JsonDocument doc;
  ASSERT_TRUE(doc.parse(kOverview));
  struct Row {
    const char* path;
    JsonValueType expected;
  };
  // Null covers both a null member and one that does not exist. Other covers booleans and also
  // every path here whose evaluation fails, so it does not prove that a value is there. Unlike
  // getText and count, typeOf puts a dot before a bracket, so an element cannot be reached by
  // starting the path with its index.
  const std::vector<Row> rows = {
      {"data.detail.baseInfo.RoundsPlayed", JsonValueType::Number},
      {"data.detail.LastUpdated", JsonValueType::String},
      {"data.detail.empty", JsonValueType::String},
      {"data.detail.obj", JsonValueType::Object},
      {"data.detail.list", JsonValueType::Array},
      {"data.detail.nothing", JsonValueType::Null},
      {"data.detail.missing", JsonValueType::Null},
      {"data.detail.yes", JsonValueType::Other},
      {"data.detail.no", JsonValueType::Other},
      {"data.detail.missing.value", JsonValueType::Other},  // reading a member of undefined
      {"[0]", JsonValueType::Other},                        // "da.[0]" does not compile
      {"", JsonValueType::Object},                          // the whole document
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(doc.typeOf(row.path), row.expected);
  }
  JsonDocument array;
  ASSERT_TRUE(array.parse("[1]"));
  EXPECT_EQ(array.typeOf(), JsonValueType::Array);
}

TEST(JsonDocumentMembers, HasMemberAndCount) {
  JsonDocument doc;
  ASSERT_TRUE(doc.parse(R"({"zero":0,"nul":null,"s":"","two":{"a":1,"b":2},"none":{},
                           "three":[1,2,3]})"));
  // Being present is not the same as being truthy: 0 and the empty string count as members, while
  // null is treated like a missing one.
  EXPECT_TRUE(doc.hasMember("zero"));
  EXPECT_TRUE(doc.hasMember("s"));
  EXPECT_FALSE(doc.hasMember("nul"));
  EXPECT_FALSE(doc.hasMember("missing"));
  EXPECT_FALSE(doc.hasMember("missing.deeper"));

  struct Row {
    const char* path;
    int expected;
  };
  // The empty path counts the members of the whole document, and the null member is one of the
  // six. A missing path gives a negative number, so a caller must not take any result other than 0
  // to mean that there is something to read.
  const std::vector<Row> rows = {
      {"two", 2}, {"none", 0},     {"three", 3},
      {"", 6},    {"missing", -2},  // for-in over undefined yields nothing; the -2 stays
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(doc.count(row.path), row.expected);
  }
  JsonDocument list;
  ASSERT_TRUE(list.parse("[[1,2],[3]]"));
  EXPECT_EQ(list.count("[0]"), 2);  // the bracket rule
  EXPECT_EQ(list.count(), 2);
}

TEST(JsonDocumentMembers, MemberNames) {
  JsonDocument doc;
  ASSERT_TRUE(doc.parse(R"({"a":1,"b":{"c":1,"xparseJSON":2},"e":{},"f":{"xparseJSON":1,"g":2}})"));
  // The array starts with old entries to show that memberNames replaces its contents instead of
  // adding to them. Only the names one level below the path are listed, not those inside b or f.
  TextArray names = {"stale", "items"};
  EXPECT_EQ(doc.memberNames(names), 4);
  EXPECT_EQ(names, (TextArray{"a", "b", "e", "f"}));

  // Removing the inherited method names also cuts that ending off a member's own name.
  // Kept on purpose: it is how the listing has always behaved.
  EXPECT_EQ(doc.memberNames(names, "b"), 2);
  EXPECT_EQ(names, (TextArray{"c", "x"}));
  // The cut takes the comma with it, so such a name runs into the next one.
  EXPECT_EQ(doc.memberNames(names, "f"), 1);
  EXPECT_EQ(names, (TextArray{"xg"}));

  // An object without members has to empty the array too, otherwise "xg" from the call before
  // would remain.
  EXPECT_EQ(doc.memberNames(names, "e"), 0);
  EXPECT_TRUE(names.empty());
}

// change is a plain function pointer, so the lambdas in the table cannot capture anything.
// expected is the JSON text of the whole document after the change, starting from {"a":1}.
struct ChangeRow {
  const char* name;
  void (*change)(JsonDocument&);
  const char* expected;
};

TEST(JsonDocumentChanges, EachOperationAsTheWholeTextShowsIt) {
  // Without the JSON flag a value is stored as a string; with it the text is parsed, and an empty
  // text stands for {}. setType leaves the value alone for Number, String and Other, and puts an
  // empty array or object in its place for the rest, with Null giving {} as well. addElement on
  // something that is not an array starts a new one, so the member a is lost; at a missing path it
  // creates the array there.
  const std::vector<ChangeRow> rows = {
      {"setMember text", [](JsonDocument& d) { d.setMember("n", "v w"); }, R"({"a":1,"n":"v w"})"},
      {"setMember json", [](JsonDocument& d) { d.setMember("n", R"({"x":[1]})", true); },
       R"({"a":1,"n":{"x":[1]}})"},
      {"setMember empty json", [](JsonDocument& d) { d.setMember("n", "", true); },
       R"({"a":1,"n":{}})"},
      {"setMemberJson", [](JsonDocument& d) { d.setMemberJson("n", "[1,2]"); },
       R"({"a":1,"n":[1,2]})"},
      {"setMemberNumber", [](JsonDocument& d) { d.setMemberNumber("n", 0.1 + 0.2); },
       R"({"a":1,"n":0.3})"},
      {"removeMember", [](JsonDocument& d) { d.removeMember("a"); }, "{}"},
      {"clear", [](JsonDocument& d) { d.clear(); }, "{}"},
      {"setType Number", [](JsonDocument& d) { d.setType(JsonValueType::Number); }, R"({"a":1})"},
      {"setType String", [](JsonDocument& d) { d.setType(JsonValueType::String); }, R"({"a":1})"},
      {"setType Other", [](JsonDocument& d) { d.setType(JsonValueType::Other); }, R"({"a":1})"},
      {"setType Array", [](JsonDocument& d) { d.setType(JsonValueType::Array); }, "[]"},
      {"setType Object", [](JsonDocument& d) { d.setType(JsonValueType::Object); }, "{}"},
      {"setType Null", [](JsonDocument& d) { d.setType(JsonValueType::Null); }, "{}"},
      {"setValue text", [](JsonDocument& d) { d.setValue("t"); }, R"("t")"},
      {"setValue json", [](JsonDocument& d) { d.setValue("[true]", true); }, "[true]"},
      {"addElement on an object", [](JsonDocument& d) { d.addElement("x"); }, R"(["x"])"},
      {"addElement at a path", [](JsonDocument& d) { d.addElement("5", "list", true); },
       R"({"a":1,"list":[5]})"},
      {"addElement twice",
       [](JsonDocument& d) {
         d.setType(JsonValueType::Array);
         // The empty path means the document itself. The flag makes this element the number 1,
         // while the next call adds the string "b".
         d.addElement("1", "", true);
         d.addElement("b");
       },
       R"([1,"b"])"},
      {"setElement",
       [](JsonDocument& d) {
         d.setValue("[1,2,3]", true);
         // Indexes start at 0, so this replaces the 2.
         d.setElement(1, "x");
       },
       R"([1,"x",3])"},
      {"removeElement",
       [](JsonDocument& d) {
         d.setValue("[1,2,3]", true);
         // The later elements move down, so no hole or null is left at index 0.
         d.removeElement(0);
       },
       "[2,3]"},
      {"a broken value changes nothing", [](JsonDocument& d) { d.setMemberJson("n", "{"); },
       R"({"a":1})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a document of its own, so no row depends on the changes or the order of the
    // others.
    JsonDocument doc;
    ASSERT_TRUE(doc.parse(R"({"a":1})"));
    row.change(doc);
    EXPECT_EQ(str(doc.toText()), row.expected);
  }
}

TEST(JsonDocumentReads, GetNumberGetJsonAndElements) {
  JsonDocument doc;
  ASSERT_TRUE(doc.parse(R"({"n":2.5,"s":"12","t":"abc","list":[{"k":"v"},7],"o":{"a":[1]}})"));
  // getNumber converts strings as well and gives 0 when there is no number to be had. A caller
  // that must tell a real 0 from a missing member has to ask hasMember first.
  EXPECT_EQ(doc.getNumber("n"), 2.5);
  EXPECT_EQ(doc.getNumber("s"), 12);  // a text that reads as a number
  EXPECT_EQ(doc.getNumber("t"), 0);   // one that does not
  EXPECT_EQ(doc.getNumber("missing"), 0);
  EXPECT_EQ(str(doc.getJson("o")), R"({"a":[1]})");
  EXPECT_EQ(str(doc.getJson("missing")), "");
  EXPECT_EQ(str(doc.getElementText(1, "list")), "7");
  EXPECT_EQ(str(doc.getElementText(0, "list", true)), R"({"k":"v"})");
  EXPECT_EQ(str(doc.getElementText(9, "list")), "");

  auto element = doc.getElement(0, "list");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(str(element->getText("k")), "v");
  // An index past the end still gives a document, one that holds null, so the difference shows in
  // its type and not in the pointer.
  auto missing = doc.getElement(9, "list");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->typeOf(), JsonValueType::Null);
  EXPECT_EQ(str(missing->toText()), "null");
}

TEST(JsonDocumentSharing, ACopySharesTheValueAndGetObjectDoesNot) {
  JsonDocument doc;
  ASSERT_TRUE(doc.parse(R"({"a":{"b":1}})"));

  // Both documents work on one value in one engine, so a change through either is seen by the
  // other, and the engine has to outlive whichever of them goes first.
  auto twin = doc.copy();
  twin->setMemberNumber("a.b", 2);
  EXPECT_EQ(str(doc.getText("a.b")), "2");
  twin.reset();  // releases only the copy's hold
  EXPECT_EQ(str(doc.getText("a.b")), "2");

  // getObject puts the value as it is now, with b already 2, into an engine of its own. From then
  // on changes on one side do not reach the other.
  auto sub = doc.getObject("a");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(str(sub->getText("b")), "2");
  sub->setMemberNumber("b", 3);
  EXPECT_EQ(str(sub->getText("b")), "3");
  EXPECT_EQ(str(doc.getText("a.b")), "2");
  EXPECT_NE(sub->engine(), doc.engine());

  auto none = doc.getObject("missing");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->typeOf(), JsonValueType::Null);
}

// A parse made on a worker thread, taken over by a document of another thread, as the
// look-ups hand an answer to the window's statsDoc.
TEST(JsonDocumentLifetime, ADocumentTakesAnotherThreadsParseOver) {
  JsonDocument window;
  std::unique_ptr<JsonDocument> parsed;
  std::thread worker([&parsed] {
    parsed = std::make_unique<JsonDocument>();
    parsed->parse(R"({"data":{"detail":{"baseInfo":{"Kills":312}}}})");
  });
  // The join comes before takeOver, so the worker has finished with the engine before this thread
  // touches it. parsed is captured by reference and is not read until then either.
  worker.join();
  window.takeOver(*parsed);
  EXPECT_EQ(window.getText("data.detail.baseInfo.Kills").str(), "312");
  EXPECT_EQ(window.variableName().str(), "da");
  // Taking over moves the engine and does not share it, in contrast to copy(): the source is left
  // with none and its reads come back empty.
  EXPECT_EQ(parsed->engine(), nullptr);
  EXPECT_EQ(parsed->getText("data.detail.baseInfo.Kills").str(), "");
}

// A document makes its engine at its first use; one taken over before any use hands
// that over too: the taker starts as a fresh document would, the source has none.
TEST(JsonDocumentLifetime, AnUnusedDocumentIsTakenOverAsAFreshOne) {
  JsonDocument unused;
  JsonDocument taker;
  taker.takeOver(unused);
  EXPECT_EQ(str(taker.toText()), "{}");
  EXPECT_NE(taker.engine(), nullptr);
  // The source had not made an engine yet, but it has given away the right to make one, so asking
  // for it gives null and the parse below fails.
  EXPECT_EQ(unused.engine(), nullptr);
  EXPECT_FALSE(unused.parse(kOverview));
  // A copy made before any use shares the engine it makes.
  JsonDocument first;
  const std::unique_ptr<JsonDocument> twin = first.copy();
  // This write is the first use and makes the engine. The original sees the member, so the two are
  // tied together by copy() itself and not only once an engine exists.
  twin->setMember("name", "lark");
  EXPECT_EQ(str(first.getText("name")), "lark");
}

// A document whose engine another has taken over (or that never got one) has none.
TEST(JsonDocumentLifetime, WithoutAnEngineEveryOperationGivesItsEmptyValue) {
  JsonDocument doc;
  ASSERT_TRUE(doc.parse(kOverview));
  JsonDocument taker;
  taker.takeOver(doc);
  EXPECT_EQ(doc.engine(), nullptr);
  EXPECT_FALSE(doc.parse(kOverview));  // does not make a new engine
  EXPECT_EQ(str(doc.getText("data.detail.baseInfo.RoundsPlayed")), "");
  EXPECT_EQ(str(doc.getText("data", true)), "");
  EXPECT_EQ(str(doc.toText()), "");
  // The values here differ from those for a missing path in a working document, where typeOf gives
  // Null and count gives -2.
  EXPECT_EQ(doc.typeOf(), JsonValueType::Other);
  EXPECT_EQ(doc.count(), 0);
  EXPECT_FALSE(doc.hasMember("data"));
  TextArray names = {"x"};
  EXPECT_EQ(doc.memberNames(names), 0);
  EXPECT_TRUE(names.empty());
  // There is nothing to check afterwards; the call only has to return without using the absent
  // engine.
  doc.setMember("a", "b");
  EXPECT_EQ(str(doc.getElementText(0)), "");
  // A copy shares the state of its source, so it has no engine either and does not make one.
  EXPECT_EQ(doc.copy()->engine(), nullptr);
}

TEST(JsonDocumentLifetime, ANewDocumentHoldsAnEmptyObjectInDa) {
  JsonDocument doc;
  EXPECT_EQ(str(doc.variableName()), "da");
  EXPECT_EQ(str(doc.toText()), "{}");  // initialise leaves an empty object
}

}  // namespace
}  // namespace larkbox
