#include "json/json_document.h"

#include <limits>
#include <utility>

#include "json/helper_script.h"
#include "json/response_body.h"
#include "json/script_engine.h"

namespace larkbox {

namespace {

bool beginsWithBracket(const Text& path) { return !path.empty() && path.at(0) == '['; }

int truncateToInt(double value) {
  if (!(value > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
        value < static_cast<double>(std::numeric_limits<int>::max()) + 1.0)) {
    return 0;  // NaN or beyond int: nothing a count can be
  }
  return static_cast<int>(value);
}

}  // namespace

// The engine's heap and the helper script cost a few milliseconds; a document made at
// start-up (the session's) gets them at its first use rather than before the window.
JsonDocument::JsonDocument() : startPending_(true) {}

void JsonDocument::start() const {
  if (!startPending_) return;
  startPending_ = false;
  const_cast<JsonDocument*>(this)->initialise();
}

JsonDocument::~JsonDocument() = default;

// ---- The four ways a path joins the variable ---------------------------------------
//   dot:              V.path
//   bracket:          V[..]  when the path begins with "[", else V.path
//   whole:            V      when the path is empty,        else V.path
//   whole-or-bracket: V      when the path is empty,        else as bracket
// "V." is no reference at all, so the dot and bracket rules read an empty path as the
// whole value too: getText("") is the whole document and typeOf("") tells an array
// from an object.

namespace {
Text dotRef(const Text& v, const Text& path) {
  return path.empty() ? v : concatText({v, ".", path});
}
Text bracketRef(const Text& v, const Text& path) {
  return beginsWithBracket(path) ? concatText({v, path}) : dotRef(v, path);
}
Text wholeRef(const Text& v, const Text& path) { return path.empty() ? v : dotRef(v, path); }
Text wholeOrBracketRef(const Text& v, const Text& path) {
  return path.empty() ? v : bracketRef(v, path);
}
Text quoteMark(bool asJson) { return asJson ? Text() : Text("'"); }
}  // namespace

// ---- Engine access: every failure is the empty value -------------------------------

Text JsonDocument::evalText(const Text& script) {
  start();
  return engine_ ? engine_->evalText(script) : Text();
}
double JsonDocument::evalNumber(const Text& script) {
  start();
  return engine_ ? engine_->evalNumber(script) : 0;
}
bool JsonDocument::evalBool(const Text& script) {
  start();
  return engine_ ? engine_->evalBool(script) : false;
}
void JsonDocument::evalDropped(const Text& script) {
  start();
  if (engine_) {
    engine_->evalDropped(script);
  }
}

// ---- The operations -----------------------------------------------------------------

std::unique_ptr<JsonDocument> JsonDocument::copy() {
  start();
  std::unique_ptr<JsonDocument> twin(new JsonDocument(NoInitialise{}));
  twin->variableName_ = variableName_;
  twin->engine_ = engine_;
  return twin;
}

void JsonDocument::initialise() {
  startPending_ = false;
  engine_ = ScriptEngine::create();
  if (!engine_) {
    return;  // no engine: every operation gives its empty value
  }
  // The host's language property has no counterpart: Duktape speaks only JavaScript.
  // Every parse makes a new engine; compiling the helper once per process and loading
  // its bytecode afterwards keeps that cheap.
  engine_->addSharedCode(helperScript());
  evalDropped(concatText({"var ", variableName_, "={}"}));
}

bool JsonDocument::parse(const Text& text) {
  // A document whose engine is still to be made gets its fresh one here, once.
  if (startPending_ || engine_) {
    engine_.reset();
    initialise();
  }
  if (!engine_) {
    return false;  // an engine that could not be made is not tried again here
  }
  evalDropped(concatText({"var ", variableName_, "=null"}));
  // The response is handed over as a string value, never spliced into script text,
  // so nothing in it can run. A text JSON.parse refuses leaves the variable null.
  engine_->parseJsonInto(variableName_, jsonResponseBody(text));
  return evalBool(concatText({"null !=", variableName_}));
}

void JsonDocument::takeOver(JsonDocument& source) {
  if (&source == this) return;
  variableName_ = source.variableName_;
  engine_ = std::move(source.engine_);
  startPending_ = std::exchange(source.startPending_, false);
}

Text JsonDocument::toText() {
  return evalText(concatText({"JSON.stringify(", variableName_, ")"}));
}

void JsonDocument::setMember(const Text& name, const Text& value, bool asJson) {
  if (asJson) {
    const Text json = value.empty() ? Text("{}") : value;
    evalDropped(concatText({variableName_, ".", name, "= eval(", json, ")"}));
  } else {
    evalDropped(concatText({variableName_, ".", name, "='", value, "'"}));
  }
}

void JsonDocument::setMemberJson(const Text& name, const Text& json) {
  evalDropped(concatText({variableName_, ".", name, "= eval(", json, ")"}));
}

void JsonDocument::setMemberNumber(const Text& name, double number) {
  evalDropped(concatText({variableName_, ".", name, "=", realToText(number)}));
}

double JsonDocument::getNumber(const Text& path) { return evalNumber(dotRef(variableName_, path)); }

Text JsonDocument::getJson(const Text& path) {
  return evalText(concatText({"JSON.stringify(", dotRef(variableName_, path), ")"}));
}

Text JsonDocument::getText(const Text& path, bool asJson) {
  const Text ref = bracketRef(variableName_, path);
  if (asJson) {
    return evalText(concatText({"JSON.stringify(", ref, ")"}));
  }
  start();
  if (!engine_) {
    return {};
  }
  if (typeOf(path) == JsonValueType::Number) {
    // Numbers are shown as "%.13g" writes them: 0.30000000000000004 reads 0.3.
    return realToText(getNumber(path));
  }
  return evalText(ref);
}

std::unique_ptr<JsonDocument> JsonDocument::getObject(const Text& path) {
  const Text source =
      evalText(concatText({"JSON.stringify(", bracketRef(variableName_, path), ")"}));
  // The sub-value travels as JSON text into a document with an engine of its own, so
  // the result is independent of this document.
  auto result = std::make_unique<JsonDocument>();
  result->parse(source);
  return result;
}

int JsonDocument::count(const Text& path) {
  return truncateToInt(
      evalNumber(concatText({"get__count(", wholeOrBracketRef(variableName_, path), ")"})));
}

void JsonDocument::addElement(const Text& value, const Text& path, bool asJson) {
  const Text ref = wholeRef(variableName_, path);
  const Text q = quoteMark(asJson);
  evalDropped(concatText({"if (Object.prototype.toString.call(", ref, ") != '[object Array]') { ",
                          ref, "=new Array();} ", ref, ".push(", q, value, q, ")"}));
}

std::unique_ptr<JsonDocument> JsonDocument::getElement(int index, const Text& path) {
  const Text source = evalText(
      concatText({"JSON.stringify(", wholeRef(variableName_, path), "[", intToText(index), "])"}));
  auto result = std::make_unique<JsonDocument>();
  result->parse(source);
  return result;
}

Text JsonDocument::getElementText(int index, const Text& path, bool asJson) {
  const Text element = concatText({wholeRef(variableName_, path), "[", intToText(index), "]"});
  if (asJson) {
    return evalText(concatText({"JSON.stringify(", element, ")"}));
  }
  return evalText(element);
}

void JsonDocument::setElement(int index, const Text& value, bool asJson) {
  const Text q = quoteMark(asJson);
  evalDropped(concatText({variableName_, "[", intToText(index), "]=", q, value, q}));
}

void JsonDocument::removeElement(int index) {
  evalDropped(concatText({variableName_, ".splice(", intToText(index), ",1)"}));
}

void JsonDocument::removeMember(const Text& name) {
  evalDropped(concatText({"delete ", variableName_, ".", name}));
}

void JsonDocument::setType(JsonValueType type) {
  switch (type) {
    case JsonValueType::Null:
    case JsonValueType::Object:
      evalDropped(concatText({"var ", variableName_, "={}"}));
      break;
    case JsonValueType::Array:
      evalDropped(concatText({"var ", variableName_, "=new Array()"}));
      break;
    default:
      break;  // the other kinds change nothing
  }
}

void JsonDocument::setValue(const Text& value, bool asJson) {
  const Text q = quoteMark(asJson);
  evalDropped(concatText({variableName_, "=", q, value, q}));
}

bool JsonDocument::hasMember(const Text& name) {
  return evalBool(concatText({variableName_, ".", name, " !=null"}));
}

int JsonDocument::memberNames(TextArray& names, const Text& path) {
  Text list = evalText(concatText(
      {"var ary=''; for (var key in ", wholeRef(variableName_, path), ") {ary=ary+ key+','; }"}));
  // Every object inherits the helper script's two enumerable methods; drop them. This
  // also cuts the ending off a member named like xparseJSON, a known, kept quirk.
  list = replaceText(list, "toJSONString,");
  list = replaceText(list, "parseJSON,");
  evalDropped("ary=null");
  names = splitText(list, Text(","));
  return arraySize(names);
}

JsonValueType JsonDocument::typeOf(const Text& path) {
  // A path that begins with "[" gives "da.[..]", which does not compile: Other.
  const Text ref = wholeRef(variableName_, path);
  if (evalBool(concatText({ref, "==null"}))) {
    return JsonValueType::Null;
  }
  const Text kind = evalText(concatText({"typeof (", ref, ")"}));
  if (kind == Text("string")) {
    return JsonValueType::String;
  }
  if (kind == Text("object")) {
    return beginsWithBracket(getText(path, true)) ? JsonValueType::Array : JsonValueType::Object;
  }
  if (kind == Text("number")) {
    return JsonValueType::Number;
  }
  return JsonValueType::Other;
}

void JsonDocument::clear() { evalDropped(concatText({variableName_, "={}"})); }

}  // namespace larkbox
