// ScriptEngine: one Duktape heap, driven the way a JsonDocument needs it.
//
// It runs program text in the global scope (addCode), evaluates eval code in the global
// scope and converts its completion value (evalText/Number/Bool/Dropped), and loads a
// JSON text into a global variable without ever treating that text as script
// (parseJsonInto). Texts cross as UTF-8 converted from and to GBK.
//
// Every call into Duktape runs inside a protected call, so a script error is an empty
// result, never an abort. A fatal error (which protected calls should make impossible)
// is caught too: the engine then counts as broken, gives empty results from then on,
// and its memory is released without touching the damaged heap again.
//
// A heap holds at most its budget of memory: an allocation past it fails, which the
// engine reports as an error of the call that asked for it (a JSON text too large for
// the budget fails to parse), never as a crash or a swollen process.
//
// Not thread-safe: one thread at a time uses an engine. It may pass to another thread
// once the first is done with it (Duktape allows a heap to change threads), as a
// document parsed on a worker passes to the window's thread.
#pragma once

#include <cstddef>
#include <memory>

#include "text/text.h"

struct duk_hthread;

namespace larkbox {

class ScriptEngine final {
 public:
  using Context = duk_hthread;
  // A function run under protection; it may use any Duktape call that throws, but
  // must hold no C++ object with a destructor, since an error unwinds it by longjmp.
  using ProtectedFunction = int (*)(Context* ctx, void* data);

  // What a heap may hold: a few times what the largest answer a look-up keeps
  // (512 KiB of JSON) takes as script values, and far below the process's memory.
  static constexpr std::size_t kDefaultBudgetBytes = std::size_t{64} * 1024 * 1024;

  // A fresh heap of the given budget, or null when one cannot be made.
  static std::shared_ptr<ScriptEngine> create(std::size_t budgetBytes = kDefaultBudgetBytes);
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Runs script as a program in the global scope: its functions and variables stay.
  // True when it ran to its end.
  bool addCode(const Text& script);
  // The same for a script the process runs in many engines: it is compiled once, and
  // later engines load the compiled form instead of compiling the text again.
  bool addSharedCode(const Text& script);
  // Evaluates script as eval code in the global scope and converts the completion
  // value. Text: strings unchanged, other values by ToString, undefined and null empty.
  // Number: numbers unchanged, undefined and null 0, other values by ToNumber with a
  // result that is not a number giving 0. Bool: ToBoolean. Failure: "", 0, false.
  Text evalText(const Text& script);
  double evalNumber(const Text& script);
  bool evalBool(const Text& script);
  // True when the evaluation ran without error; the value is dropped.
  bool evalDropped(const Text& script);

  // Sets the global variable `name` to JSON.parse(json), looking JSON.parse up in the
  // engine at the time of the call. The text is pushed as a string value. A text that
  // JSON.parse refuses leaves the variable as it was and gives false.
  bool parseJsonInto(const Text& name, const Text& json);

  // Runs fn with nargs values taken from the stack, leaving nrets values on it (the
  // error and undefineds after a failure). False after a script error or a fatal error.
  // After a fatal error the engine is broken and nothing may touch the stack.
  bool protectedCall(ProtectedFunction fn, void* data, int nargs, int nrets);

  // False once a fatal error has happened.
  bool usable() const;
  // Bytes the heap holds now (its allocations, without the allocator's headers).
  std::size_t heapBytes() const;
  Context* context() const { return ctx_; }

 private:
  struct Heap;
  explicit ScriptEngine(std::size_t budgetBytes);

  std::unique_ptr<Heap> heap_;
  Context* ctx_ = nullptr;
};

}  // namespace larkbox
