// Any response text through the document's JSON loading and the look-ups' reads: no
// crash, no script run, nothing the text says leaves a global of its own behind, and
// after a load that gave nothing every read is empty.
//
// parse() makes a fresh engine for every text (the document promises that), and making
// one costs far more than loading a response. So one input in kFreshEngineShare goes
// through parse(); every other input is loaded into the engine the last parse() made,
// the way parse() loads it (the variable set to null, the response body handed to
// JSON.parse as a string value by ScriptEngine::parseJsonInto, the result tested for
// null), and read through the same document. Which road an input takes depends on its
// bytes alone, so an input's coverage is the same every time it runs.
#include <cstddef>
#include <cstdint>
#include <string>

#include <duktape.h>

#include "json/json_document.h"
#include "json/response_body.h"
#include "json/script_engine.h"

namespace {

using larkbox::JsonDocument;
using larkbox::Text;

constexpr std::uint32_t kFreshEngineShare = 256;

bool takesFreshEngine(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash % kFreshEngineShare == 0;
}

// parse() sets the variable to null, hands the text to JSON.parse and tests the result
// for null; the first and last steps are eval texts of their own, done here straight
// on the global object since their cost is the same for every input.
duk_ret_t setVariableNull(duk_context* ctx, void*) {
  duk_push_null(ctx);
  duk_put_global_literal(ctx, "da");
  return 0;
}

duk_ret_t variableHoldsValue(duk_context* ctx, void* result) {
  duk_get_global_literal(ctx, "da");
  *static_cast<bool*>(result) = !duk_is_null_or_undefined(ctx, -1);
  return 0;
}

// The text loaded into the document's present engine the way parse() loads it into its
// fresh one.
bool loadIntoPresentEngine(JsonDocument& doc, const Text& text) {
  larkbox::ScriptEngine& engine = *doc.engine();
  bool holdsValue = false;
  engine.protectedCall(&setVariableNull, nullptr, 0, 0);
  engine.parseJsonInto("da", larkbox::jsonResponseBody(text));
  return engine.protectedCall(&variableHoldsValue, &holdsValue, 0, 0) && holdsValue;
}

// "typeof pwned" is "undefined": read straight from the global object, since it is
// asked after every input and needs no script of its own.
duk_ret_t pwnedIsUndefined(duk_context* ctx, void* result) {
  duk_get_global_literal(ctx, "pwned");
  *static_cast<bool*>(result) = duk_is_undefined(ctx, -1);
  return 0;
}

bool leftNoGlobal(JsonDocument& doc) {
  bool undefined = false;
  return doc.engine() && doc.engine()->protectedCall(&pwnedIsUndefined, &undefined, 0, 0) &&
         undefined;
}

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static JsonDocument doc;
  const Text text(std::string(reinterpret_cast<const char*>(data), size));
  const bool fresh = takesFreshEngine(data, size) || !doc.engine() || !doc.engine()->usable();
  const bool loaded = fresh ? doc.parse(text) : loadIntoPresentEngine(doc, text);

  if (loaded) {
    // The look-ups' reads where they can find something: each read under a missing
    // member is a thrown error, which costs more than the rest of the input.
    if (doc.typeOf("data") == larkbox::JsonValueType::Object) {
      doc.getText("data.detail.baseInfo.RoundsPlayed");
      doc.getText("data.detail.LastUpdated");
    }
    // for-in over a string enumerates its characters one key at a time; the look-ups
    // count arrays and objects only, so a string's count is left to the shorter texts.
    const larkbox::JsonValueType root = doc.typeOf();
    if (root == larkbox::JsonValueType::Object || root == larkbox::JsonValueType::Array ||
        size < 256)
      doc.count();
    doc.toText();
  } else if (fresh) {
    // Nothing loaded: the look-ups read empty figures.
    check(doc.getText("data.detail.baseInfo.RoundsPlayed").empty());
  }
  check(leftNoGlobal(doc));
  return 0;
}
