// The helper script: its counting function, its guards, and its own JSON functions
// tested in an engine whose JSON (and Date toJSON) has been removed first.
#include "json/helper_script.h"

#include <duktape.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "json/script_engine.h"

namespace larkbox {
namespace {

// Puts raw UTF-8 into the global "input" as a string value, bypassing the GBK edge so
// that characters such as U+2028 arrive as they are.
void setInput(ScriptEngine& engine, std::string_view utf8) {
  // The callback below captures nothing, so the pointer and the length reach it through the void
  // pointer. The struct stays on this stack frame until the call has returned.
  struct Raw {
    const char* data;
    std::size_t size;
  } raw{utf8.data(), utf8.size()};
  // ASSERT_TRUE leaves the function with a plain return, so this helper has to return void.
  ASSERT_TRUE(engine.protectedCall(
      [](ScriptEngine::Context* ctx, void* data) -> int {
        auto* r = static_cast<Raw*>(data);
        // The explicit length keeps the bytes as given, a zero byte included, where a C string
        // would end at it. The next call takes the string off the stack again as it stores it.
        duk_push_lstring(ctx, r->data, r->size);
        duk_put_global_string(ctx, "input");
        return 0;
      },
      &raw, 0, 1));
  // The callback leaves no value of its own, but the call still leaves one result slot, which
  // would otherwise pile up with each input set.
  duk_pop(engine.context());
}

// Code in "before" runs ahead of the helper, so the helper meets the globals as that code left
// them. The function returns a value, which rules out ASSERT here: a failed creation comes back as
// null, and the tests check for that before they use the engine.
std::shared_ptr<ScriptEngine> engineWithHelper(const char* before = nullptr) {
  auto engine = ScriptEngine::create();
  if (engine && before != nullptr) {
    EXPECT_TRUE(engine->evalDropped(before));
  }
  if (engine) {
    EXPECT_TRUE(engine->addCode(helperScript()));
  }
  return engine;
}

// Both deletions must come before the helper is loaded, since it keeps the definitions it finds.
std::shared_ptr<ScriptEngine> engineWithoutJson() {
  return engineWithHelper("delete this.JSON; delete Date.prototype.toJSON;");
}

TEST(HelperScript, IsAsciiAndBeginsWithTheCountingFunction) {
  const std::string_view script = kHelperScriptSource;
  EXPECT_EQ(script.substr(0, script.find('\n')),
            "function get__count(c){var i=-2;for(v in c)i++;return i}");
  // Tabs and DEL fail here too, and so does a byte from 0x80 up, whether char is signed or not.
  for (const char ch : script) {
    ASSERT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7f)) << static_cast<int>(ch);
  }
  EXPECT_EQ(helperScript().str(), script);
}

// The count starts at -2 because for-in also visits the two enumerable methods the helper puts on
// Object.prototype. {a:1,b:2,c:3} gives five steps, so -2 + 5 = 3. For null the loop makes no step
// and the -2 is returned as it is.
TEST(HelperScript, CountsMembersAndElements) {
  auto engine = engineWithHelper();
  ASSERT_NE(engine, nullptr);
  struct Row {
    const char* expr;
    double expected;
  };
  const std::vector<Row> rows = {
      {"get__count({})", 0},
      {"get__count({a:1,b:2,c:3})", 3},
      {"get__count([1,2,3,4])", 4},
      {"get__count(null)", -2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expr);
    EXPECT_EQ(engine->evalNumber(row.expr), row.expected);
  }
}

TEST(HelperScript, KeepsAnEnginesOwnDefinitions) {
  auto engine = engineWithHelper();
  ASSERT_NE(engine, nullptr);
  // A built-in function's text contains "native", while a script function's text is its source;
  // this tells the engine's JSON from the helper's.
  EXPECT_NE(engine->evalText("String(JSON.parse)").str().find("native"), std::string::npos);
  EXPECT_NE(engine->evalText("String(JSON.stringify)").str().find("native"), std::string::npos);
  EXPECT_TRUE(engine->evalBool("Object.prototype.propertyIsEnumerable('toJSONString')"));
  EXPECT_TRUE(engine->evalBool("Object.prototype.propertyIsEnumerable('parseJSON')"));
  EXPECT_EQ(engine->evalText("({a:[1]}).toJSONString()").str(), R"({"a":[1]})");
  EXPECT_EQ(engine->evalNumber("'[5]'.parseJSON()[0]"), 5);

  // The guard covers the prototype methods as well: one defined beforehand survives the loading of
  // the helper.
  auto mine = engineWithHelper("Object.prototype.toJSONString = function () { return 'mine'; }");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->evalText("({}).toJSONString()").str(), "mine");
}

TEST(HelperScript, SuppliesJsonWhereTheEngineHasNone) {
  auto engine = engineWithoutJson();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->evalText("typeof JSON.parse + typeof JSON.stringify").str(),
            "functionfunction");
  EXPECT_EQ(engine->evalText("String(JSON.parse)").str().find("native"), std::string::npos);
}

TEST(HelperScript, StringifyWithoutTheEnginesJson) {
  auto engine = engineWithoutJson();
  ASSERT_NE(engine, nullptr);
  struct Row {
    const char* expr;
    const char* expected;
  };
  // Some rows differ from a built-in JSON on purpose: U+2028 is escaped, a replacer of 5 throws
  // instead of being ignored, and a date has no milliseconds. The row expecting 7 holds five
  // characters that need no escape plus two quotes; one escape would make it 12. Undefined and
  // functions are dropped from objects but become null in arrays, and an array replacer also sets
  // the order of the members.
  const std::vector<Row> rows = {
      {"JSON.stringify('a' + String.fromCharCode(0x2028) + 'b')", R"("a\u2028b")"},
      {R"(JSON.stringify('\b\t\n\f\r"\\/'))", R"("\b\t\n\f\r\"\\/")"},
      {"JSON.stringify(String.fromCharCode(0, 0x1f, 0x7f, 0x9f, 0xad, 0x600, 0x604, 0x70f, "
       "0x17b4, 0x17b5, 0x200c, 0x200f, 0x2029, 0x202f, 0x2060, 0x206f, 0xfeff, 0xfff0, 0xffff))",
       R"("\u0000\u001f\u007f\u009f\u00ad\u0600\u0604\u070f\u17b4\u17b5\u200c\u200f\u2029\u202f\u2060\u206f\ufeff\ufff0\uffff")"},
      {"JSON.stringify(String.fromCharCode(0x20, 0x7e, 0xa0, 0x605, 0x2030)).length", "7"},
      {"JSON.stringify({a:[1,'x',null,true,false],b:undefined,c:function(){}})",
       R"({"a":[1,"x",null,true,false]})"},
      {"JSON.stringify([undefined, function(){}, NaN, -Infinity, 2.5e-7])",
       "[null,null,null,null,2.5e-7]"},
      {"JSON.stringify({}) + JSON.stringify([])", "{}[]"},
      {"String(JSON.stringify(undefined))", "undefined"},
      {"JSON.stringify(Object.create({inherited:1}))", "{}"},
      {"JSON.stringify({a:1,b:2,c:3}, ['c','a'])", R"({"c":3,"a":1})"},
      {"JSON.stringify({a:1,b:2}, function (k, v) { return k === 'a' ? undefined : v; })",
       R"({"b":2})"},
      {"JSON.stringify({a:[1],b:{}}, null, 2)", "{\n  \"a\": [\n    1\n  ],\n  \"b\": {}\n}"},
      {"JSON.stringify([1], null, '--')", "[\n--1\n]"},
      {"(function () { try { JSON.stringify({}, 5); return 'accepted'; }"
       " catch (e) { return e.message; } })()",
       "JSON.stringify"},
      {"JSON.stringify(new Date(Date.UTC(2020, 0, 2, 3, 4, 5)))", R"("2020-01-02T03:04:05Z")"},
      {"JSON.stringify(new Date(NaN))", "null"},
      {"JSON.stringify([new String('s'), new Number(4), new Boolean(false)])", R"(["s",4,false])"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expr);
    EXPECT_EQ(engine->evalText(row.expr).str(), row.expected);
  }
}

TEST(HelperScript, ParseWithoutTheEnginesJson) {
  auto engine = engineWithoutJson();
  ASSERT_NE(engine, nullptr);
  // The catch turns a refusal into text, so accepted and refused inputs are compared in the same
  // way.
  constexpr const char* kRoundTrip =
      "(function () { try { return JSON.stringify(JSON.parse(input)); }"
      " catch (e) { return e.name + ': ' + e.message; } })()";
  struct Row {
    const char* name;
    std::string input;
    const char* expected;
  };
  // The literals with U+2028 are split after \xA8 because a hex escape takes in every hex digit
  // that follows, and both "b" and "2" are hex digits.
  const std::vector<Row> rows = {
      {"object", R"({"a":[1,2.5,-3e2,{"b":null}],"c":"x\"y\u0041\/"})",
       R"({"a":[1,2.5,-300,{"b":null}],"c":"x\"yA/"})"},
      {"white space", " [ 1 ,\n 2 ] ", "[1,2]"},
      {"literals", "[true,false,null]", "[true,false,null]"},
      {"raw U+2028 in a string",
       "[\"a\xE2\x80\xA8"
       "b\"]",
       R"(["a\u2028b"])"},
      {"raw U+2028 outside a string",
       "[1,\xE2\x80\xA8"
       "2]",
       "SyntaxError: JSON.parse"},
      {"single-quoted string", "{'a':1}", "SyntaxError: JSON.parse"},
      {"leading parenthesis", R"(({"a":1}))", "SyntaxError: JSON.parse"},
      {"assignment", "pwned=1", "SyntaxError: JSON.parse"},
      {"statement after a value", "[1,2]; pwned=1", "SyntaxError: JSON.parse"},
      {"call", "(function(){pwned=1})()", "SyntaxError: JSON.parse"},
      {"constructor", "new Date()", "SyntaxError: JSON.parse"},
      {"comment", "[1]/**/", "SyntaxError: JSON.parse"},
      // Let through by the check and accepted by the evaluation, as the check intends.
      {"trailing comma", R"({"a":1,})", R"({"a":1})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    setInput(*engine, row.input);
    EXPECT_EQ(engine->evalText(kRoundTrip).str(), row.expected);
    // A refused input must not have been run in part either. The typeof of an undeclared name
    // gives "undefined" without throwing, and as the rows share one engine, a leaked global would
    // show in later rows too.
    EXPECT_EQ(engine->evalText("typeof pwned").str(), "undefined");
  }
}

TEST(HelperScript, ParseRefusesDeepNestingWithAnError) {
  auto engine = engineWithoutJson();
  ASSERT_NE(engine, nullptr);
  // The first input is also unfinished, but the second is well-formed JSON, so its depth alone
  // makes it fail.
  for (const std::string& input :
       {std::string(100000, '['), std::string(100000, '[') + std::string(100000, ']')}) {
    setInput(*engine, input);
    EXPECT_FALSE(engine->evalDropped("JSON.parse(input)"));
    EXPECT_TRUE(engine->usable());
  }
  // The same engine must still parse normal input after both refusals.
  EXPECT_EQ(engine->evalNumber("JSON.parse('[7]')[0]"), 7);
}

TEST(HelperScript, ParseWithAReviver) {
  auto engine = engineWithoutJson();
  ASSERT_NE(engine, nullptr);
  // Returning undefined removes "a". The numbers 2 and 3 become 20 and 30, while the array holding
  // them passes through unchanged.
  EXPECT_EQ(engine
                ->evalText("JSON.stringify(JSON.parse('{\"a\":1,\"b\":[2,3]}',"
                           " function (k, v) { return k === 'a' ? undefined :"
                           " (typeof v === 'number' ? v * 10 : v); }))")
                .str(),
            R"({"b":[20,30]})");
  // The reviver is also called for the outermost value, so its result replaces the parsed 1.
  EXPECT_EQ(
      engine->evalText("JSON.parse('1', function (k, v) { return k === '' ? 'root' : v; })").str(),
      "root");
  EXPECT_EQ(engine->evalNumber("'[5]'.parseJSON()[0]"), 5);
  EXPECT_EQ(engine->evalText("[1,'a'].toJSONString()").str(), R"([1,"a"])");
}

}  // namespace
}  // namespace larkbox
