// ScriptEngine: global-scope evaluation, conversion of completion values, the GBK
// edge, and the escape from Duktape's fatal handler.
#include "json/script_engine.h"

#include <duktape.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/gbk.h"

namespace larkbox {
namespace {

TEST(ScriptEngine, ConvertsCompletionValues) {
  auto engine = ScriptEngine::create();
  ASSERT_NE(engine, nullptr);
  // text, number and truth are what the same script gives through evalText, evalNumber and
  // evalBool. The script runs once for each, in an engine shared by all rows, so a row must stand
  // being repeated and must not rely on a clean global scope.
  struct Row {
    const char* script;
    const char* text;
    double number;
    bool truth;
  };
  // A script that fails gives the same empty values as undefined. What does not read as a number
  // gives 0, not NaN, which would never compare equal. The engine's own text keeps all digits of
  // 0.1+0.2. In the last row both conversions throw, yet the truth is true, because testing an
  // object for truth calls none of its methods.
  const std::vector<Row> rows = {
      {"1+1", "2", 2, true},
      {"0.1+0.2", "0.30000000000000004", 0.30000000000000004, true},
      {"'abc'", "abc", 0, true},
      {"'12'", "12", 12, true},
      {"''", "", 0, false},
      {"null", "", 0, false},
      {"undefined", "", 0, false},
      {"true", "true", 1, true},
      {"[1,2]", "1,2", 0, true},
      {"({})", "[object Object]", 0, true},
      {"var x = 4; x * 2", "8", 8, true},  // a list of statements gives its completion value
      {"var y = 4", "", 0, false},
      {"syntax error (", "", 0, false},
      {"throw new Error('e')", "", 0, false},
      {"undefinedName.member", "", 0, false},
      {"({toString: function () { throw 1; }, valueOf: function () { throw 1; }})", "", 0, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.script);
    EXPECT_EQ(engine->evalText(row.script).str(), row.text);
    EXPECT_EQ(engine->evalNumber(row.script), row.number);
    EXPECT_EQ(engine->evalBool(row.script), row.truth);
  }
}

TEST(ScriptEngine, GlobalsPersistBetweenCalls) {
  auto engine = ScriptEngine::create();
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(engine->addCode("function twice(n) { return 2 * n; } var base = 5;"));
  // The name assigned without var becomes a global too, so the next line adds up 2 * 5 + 1 + 2 =
  // 13.
  EXPECT_TRUE(engine->evalDropped("var extra = 1; implicit = 2"));
  EXPECT_EQ(engine->evalNumber("twice(base) + extra + implicit"), 13);
  EXPECT_FALSE(engine->addCode("function ("));
  EXPECT_FALSE(engine->evalDropped("throw 1"));
  EXPECT_EQ(engine->evalNumber("base"), 5);
}

TEST(ScriptEngine, SharedCodeRunsAlikeFromSourceAndFromBytecode) {
  const Text script = "function shared__triple(n) { return 3 * n; } var shared__seen = 'yes';";
  for (int round = 0; round < 3; ++round) {  // the first round compiles, the others load
    SCOPED_TRACE(round);
    auto engine = ScriptEngine::create();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->addSharedCode(script));
    EXPECT_EQ(engine->evalNumber("shared__triple(7)"), 21);
    EXPECT_EQ(engine->evalText("shared__seen").str(), "yes");
    // These run in every round, so a text that failed for one engine has to fail for the next one
    // as well, and neither a syntax error nor a thrown one may break the engine.
    EXPECT_FALSE(engine->addSharedCode("function ("));
    EXPECT_FALSE(engine->addSharedCode("throw new Error('at run time')"));
    EXPECT_TRUE(engine->usable());
  }
}

TEST(ScriptEngine, TextsCrossAsGbk) {
  auto engine = ScriptEngine::create();
  ASSERT_NE(engine, nullptr);
  const Text chinese = utf8ToGbk("\xe4\xb8\xad\xe6\x96\x87");  // 中文
  EXPECT_EQ(engine->evalText(concatText({"'", chinese, "'"})), chinese);
  // Each character takes two bytes in GBK; a length of 2 shows that the script sees characters and
  // not the four bytes.
  EXPECT_EQ(engine->evalNumber(concatText({"'", chinese, "'.length"})), 2);
  EXPECT_EQ(engine->evalText("'\\u4e2d\\u6587'"), chinese);
  EXPECT_EQ(engine->evalText("'\\u2028'").str(), "?");  // GBK cannot hold it
}

TEST(ScriptEngine, ParseJsonIntoTakesTheTextAsAString) {
  auto engine = ScriptEngine::create();
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(engine->parseJsonInto("doc", R"({"a":[1,2]})"));
  EXPECT_EQ(engine->evalNumber("doc.a[1]"), 2);
  // This would be a valid script, but it is not JSON. A failed load keeps the old value of the
  // variable, so a caller that wants it emptied has to set it to null first.
  EXPECT_FALSE(engine->parseJsonInto("doc", "doc = 5"));
  EXPECT_EQ(engine->evalNumber("doc.a[1]"), 2);  // unchanged
}

TEST(ScriptEngine, AFatalErrorBreaksTheEngineWithoutEndingTheProcess) {
  auto engine = ScriptEngine::create();
  ASSERT_NE(engine, nullptr);
  // Gives the heap many blocks to hold, so that destroying the broken engine below has something
  // to give back.
  ASSERT_TRUE(
      engine->evalDropped("var big = []; for (var i = 0; i < 1000; i++) big.push({i: i});"));
  EXPECT_FALSE(engine->protectedCall(
      [](ScriptEngine::Context* ctx, void*) -> int {
        // duk_fatal does not come back here; the return after it only satisfies the function's
        // signature.
        duk_fatal(ctx, "test fatal");
        return 0;
      },
      nullptr, 0, 1));
  EXPECT_FALSE(engine->usable());
  EXPECT_EQ(engine->evalText("1").str(), "");
  EXPECT_FALSE(engine->addCode("var a = 1"));
  EXPECT_FALSE(engine->parseJsonInto("doc", "{}"));
  // Destruction gives the heap's memory back without touching it (LeakSanitizer
  // checks that nothing is lost).
  engine.reset();

  // Other engines are unaffected.
  auto other = ScriptEngine::create();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->evalNumber("6*7"), 42);
}

// An answer whose values take more than the heap's budget fails to parse, and the
// engine goes on working; the largest answer a look-up keeps (512 KiB) fits the
// program's budget even when it is nothing but empty objects.
TEST(ScriptEngine, AHeapHoldsNoMoreThanItsBudget) {
  std::string objects = "[";
  // Each turn adds three characters, which makes 510001 bytes with the opening bracket, below the
  // 524288 allowed. The last comma is then overwritten by the closing bracket, which leaves a
  // valid array of 170000 objects.
  for (int i = 0; i < 170000; ++i) objects += "{},";
  objects.back() = ']';
  ASSERT_LT(objects.size(), std::size_t{512 * 1024});

  constexpr std::size_t kSmallBudget = 1024 * 1024;
  auto small = ScriptEngine::create(kSmallBudget);
  ASSERT_NE(small, nullptr);
  EXPECT_FALSE(small->parseJsonInto("doc", objects));
  EXPECT_LE(small->heapBytes(), kSmallBudget);
  // Running out of budget is an ordinary script error, unlike the fatal error in the test above.
  EXPECT_TRUE(small->usable());
  EXPECT_EQ(small->evalNumber("6*7"), 42);
  // The string doubles until it can grow no further, so this loop ends only by failing.
  EXPECT_FALSE(small->evalDropped("var s = 'x'; while (true) s += s;"));
  // A load works again here, so the memory taken by the two failed attempts is available once
  // more.
  EXPECT_TRUE(small->parseJsonInto("doc", R"({"a":[1,2]})"));
  EXPECT_EQ(small->evalNumber("doc.a[1]"), 2);

  auto program = ScriptEngine::create();
  ASSERT_NE(program, nullptr);
  EXPECT_TRUE(program->parseJsonInto("doc", objects));
  EXPECT_EQ(program->evalNumber("doc.length"), 170000);
  EXPECT_LE(program->heapBytes(), ScriptEngine::kDefaultBudgetBytes);
}

}  // namespace
}  // namespace larkbox
