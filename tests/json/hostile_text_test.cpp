// Response texts are data: whatever a service sends, parse() never runs it as script,
// leaves no global of its own behind and never crashes the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json_document.h"
#include "json/script_engine.h"

namespace larkbox {
namespace {

// Sorting makes the list independent of the order in which names were added, so two engines' lists
// compare as plain strings. The engine is used unchecked, so a caller whose parse may fail asserts
// first that there is one.
std::string globalsOf(JsonDocument& doc) {
  return doc.engine()->evalText("Object.keys(this).sort().join(',')").str();
}

// The enumerable globals an engine holds after parsing a plain text: the engine's own,
// the helper's counting function and the document variable. A hostile text that ran
// would add to them.
std::string globalsAfterPlainParse() {
  JsonDocument doc;
  EXPECT_TRUE(doc.parse("{}"));
  return globalsOf(doc);
}

struct HostileRow {
  const char* name;
  std::string text;
  bool parses;
};

// Several refused rows would run as script if pasted into an eval text; the accepted ones carry
// such characters inside strings or member names. The first row begins and ends with a
// parenthesis: with that pair removed, {"a":1}); pwned=1; ({"b":2} is left, which is not JSON.
std::vector<HostileRow> hostileRows() {
  return {
      {"closing parenthesis and a statement", R"(({"a":1}); pwned=1; ({"b":2}))", false},
      {"statement after the value", "{\"a\":1}\n;pwned=1", false},
      {"bare assignment", "pwned=1", false},
      {"call", "(function(){pwned=1})()", false},
      {"single quotes breaking out of a quoted literal", R"(x'); pwned=1; ('x)", false},
      {"double quotes breaking out", R"(x"); pwned=1; ("x)", false},
      {"comment closer", "*/ pwned=1 /*", false},
      {"comment opener after a value", "{\"a\":1}/*", false},
      {"line comment", "{\"a\":1}//", false},
      {"escaped line separator in a string", R"({"a":"\u2028pwned=1;\u2029"})", true},
      {"quotes and a closing parenthesis as data", R"({"a":"'); pwned=1; ('"})", true},
      {"comment markers as data", R"({"a":"*/ pwned=1 /*"})", true},
      {"getter-like object", R"({"get a(){pwned=1}":1})", true},
      {"__proto__ member", R"({"__proto__":{"polluted":1}})", true},
  };
}

TEST(HostileText, NeverRunsAndLeavesNoGlobal) {
  const std::string plain = globalsAfterPlainParse();
  // evalText gives an empty text when a script fails, so without this check two empty lists would
  // compare equal and prove nothing.
  ASSERT_NE(plain.find("da"), std::string::npos);
  for (const auto& row : hostileRows()) {
    SCOPED_TRACE(row.name);
    JsonDocument doc;
    EXPECT_EQ(doc.parse(row.text), row.parses);
    ASSERT_NE(doc.engine(), nullptr);
    EXPECT_EQ(globalsOf(doc), plain);
    EXPECT_EQ(doc.engine()->evalText("typeof pwned").str(), "undefined");
    // A new object sees whatever Object.prototype holds, so this shows that the __proto__ row
    // added nothing there.
    EXPECT_EQ(doc.engine()->evalText("typeof ({}).polluted").str(), "undefined");
  }
}

TEST(HostileText, StringMembersComeBackAsDataWhenRead) {
  JsonDocument doc;
  // The literal is raw, so its backslashes reach the JSON parser: b holds escaped double quotes
  // and c comes out as one backslash.
  ASSERT_TRUE(doc.parse(R"({"a":"'); pwned=1; ('","b":"\"); pwned=1; (\"","c":"\\"})"));
  EXPECT_EQ(doc.getText("a").str(), "'); pwned=1; ('");
  EXPECT_EQ(doc.getText("b").str(), "\"); pwned=1; (\"");
  EXPECT_EQ(doc.getText("c").str(), "\\");
  EXPECT_EQ(doc.getText("a", true).str(), R"("'); pwned=1; ('")");
  EXPECT_EQ(doc.engine()->evalText("typeof pwned").str(), "undefined");
}

TEST(HostileText, TenMebibyteStringParsesWhole) {
  const std::string payload(10 * 1024 * 1024, 'x');
  JsonDocument doc;
  ASSERT_TRUE(doc.parse("{\"big\":\"" + payload + "\",\"n\":1}"));
  const Text big = doc.getText("big");
  EXPECT_EQ(big.length(), static_cast<int>(payload.size()));
  // n stands after the long string, so reading it shows that the parse went on to the end of the
  // text.
  EXPECT_EQ(doc.getText("n").str(), "1");
  EXPECT_EQ(globalsOf(doc), globalsAfterPlainParse());
}

TEST(HostileText, DeepNestingIsRefusedNotACrash) {
  const int depth = 100000;
  struct Row {
    const char* name;
    std::string text;
  };
  const std::vector<Row> rows = {
      {"opening brackets only", std::string(depth, '[')},
      {"balanced brackets", std::string(depth, '[') + std::string(depth, ']')},
      {"nested objects",
       [] {
         // The lambda uses depth without capturing it, which compiles only while depth is a const
         // int with a constant initialiser. A depth of 2 would give {"a":{"a":1}}.
         std::string text;
         for (int i = 0; i < depth; ++i) text += "{\"a\":";
         text += "1";
         text.append(depth, '}');
         return text;
       }()},
      {"wrapped in parentheses", "(" + std::string(depth, '[') + std::string(depth, ']') + ")"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    JsonDocument doc;
    EXPECT_FALSE(doc.parse(row.text));
    ASSERT_NE(doc.engine(), nullptr);
    // The refusal has to be an ordinary script error: a fatal one would leave the engine unusable.
    EXPECT_TRUE(doc.engine()->usable());
    // The document still works afterwards.
    EXPECT_TRUE(doc.parse(R"({"a":7})"));
    EXPECT_EQ(doc.getText("a").str(), "7");
  }
}

}  // namespace
}  // namespace larkbox
