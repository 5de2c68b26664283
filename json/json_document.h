// JsonDocument: one JSON value kept inside a script engine and read or changed by path.
//
// The value lives in a global variable of the engine ("da"). Every operation writes a
// short script from that name, a caller's path or value and fixed pieces, has the
// engine evaluate it in its global scope and converts the completion value:
//   text   - a string unchanged, a number/boolean/object by the engine's ToString,
//            undefined and null as the empty text;
//   number - the value as a number; undefined, null and anything that is not a
//            number and does not read as one give 0;
//   bool   - the value's truth.
// Any failure (no engine, a syntax or run-time error, a value that cannot be converted)
// gives the operation's empty value: the empty text, 0, false or JsonValueType::Other,
// and changes nothing. Nothing is reported.
//
// Paths are JavaScript member access written as if after the variable
// ("data.detail.baseInfo.Kills", "[0].name"); they are inserted unchanged, so a path is
// program text and must come from the program, never from a response. Response texts
// reach the engine only through parse(), as a string value handed to JSON.parse.
//
// A copy() shares the engine and the variable with its source; getObject() and
// getElement() give independent documents with engines of their own.
#pragma once

#include <memory>

#include "text/text.h"

namespace larkbox {

class ScriptEngine;

// What typeOf gives and setType takes.
enum class JsonValueType {
  Other,  // a boolean, a function, a path the engine cannot evaluate, no engine
  Null,   // null, or no such member
  Number,
  Object,
  Array,
  String,
};

class JsonDocument final {
 public:
  // variableName "da"; initialise() runs at the first operation (or engine()), so a
  // document that is never used costs no engine. When the engine cannot be created
  // the document has none, and every operation gives its empty value.
  JsonDocument();
  // Releases this document's hold on the engine; the engine goes with its last holder.
  ~JsonDocument();
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;

  // A new document on the same engine and variable: a change through one is seen
  // through the other, and either may go first.
  std::unique_ptr<JsonDocument> copy();
  // Creates a fresh engine, loads the helper script and sets the variable to {}.
  void initialise();
  // Replaces the engine with a fresh one and loads the JSON text into the variable.
  // White space at both ends is dropped, then one enclosing "(" ")" pair. The text is
  // handed to JSON.parse as a string value and never runs as script. True when the
  // result is neither null nor undefined; false for a text that is not JSON, for
  // "null", and when the document has no engine (it does not try to create one).
  bool parse(const Text& text);
  // JSON.stringify of the whole value.
  Text toText();
  // da.name = 'value' (value must hold no quote, backslash or line break), or with
  // asJson da.name = eval(value), an empty value counting as {}.
  void setMember(const Text& name, const Text& value, bool asJson = false);
  // da.name = eval(json): json is script text.
  void setMemberJson(const Text& name, const Text& json);
  // da.name = number, written as realToText writes it.
  void setMemberNumber(const Text& name, double number);
  double getNumber(const Text& path);
  Text getJson(const Text& path);
  // The value at path as display text: a number as realToText writes it (152, 2.5,
  // 1e+015), a string unchanged, and the empty text for null, for a missing member or
  // parent and after a failed parse. With asJson, the JSON text of the value.
  Text getText(const Text& path, bool asJson = false);
  // An independent document (own engine) holding a copy of the value at path; its
  // variable is null when there is no such member.
  std::unique_ptr<JsonDocument> getObject(const Text& path);
  // Members of an object or elements of an array at path (the whole value when empty).
  int count(const Text& path = {});
  // Pushes value onto the array at path, first turning a non-array there into [].
  void addElement(const Text& value, const Text& path = {}, bool asJson = false);
  std::unique_ptr<JsonDocument> getElement(int index, const Text& path = {});
  Text getElementText(int index, const Text& path = {}, bool asJson = false);
  void setElement(int index, const Text& value, bool asJson = false);
  void removeElement(int index);
  void removeMember(const Text& name);
  // Null and Object make the variable {}, Array makes it []; the other kinds do nothing.
  void setType(JsonValueType type);
  void setValue(const Text& value, bool asJson = false);
  // False for a member that is missing or null, true otherwise (0 included).
  bool hasMember(const Text& name);
  // Replaces names with the enumerable member names at path, in for-in order, and
  // returns how many there are.
  int memberNames(TextArray& names, const Text& path = {});
  // Other for booleans and for any path that begins with "[".
  JsonValueType typeOf(const Text& path = {});
  // The variable becomes {}.
  void clear();

  // Takes source's engine and variable over, so that this document holds what source
  // was parsed into; source is left without an engine. This is how a parse made on a
  // worker thread reaches a document of the window's thread: from then on only this
  // document's thread may use the engine.
  void takeOver(JsonDocument& source);

  const Text& variableName() const { return variableName_; }
  // The shared engine, or null when there is none. For tests and diagnostics.
  const std::shared_ptr<ScriptEngine>& engine() const {
    start();
    return engine_;
  }

 private:
  struct NoInitialise {};
  explicit JsonDocument(NoInitialise) {}

  // initialise() when the constructor left it for the first use.
  void start() const;

  Text evalText(const Text& script);
  double evalNumber(const Text& script);
  bool evalBool(const Text& script);
  void evalDropped(const Text& script);

  Text variableName_ = "da";
  // Set by the constructor until start() or initialise() has made the engine; mutable
  // because a const look at the engine makes it too.
  mutable bool startPending_ = false;
  mutable std::shared_ptr<ScriptEngine> engine_;
};

}  // namespace larkbox
