/*
 * Runs script text on a Duktape heap and brings the results back as C++ values. A public method
 * converts its text to UTF-8, points a small request struct at it and passes a step function to
 * protectedCall, which runs it through duk_safe_call inside guarded. The inner layer turns script
 * errors into false; the outer one catches the fatal handler's longjmp. Steps leave results on the
 * value stack, which may be read and popped only while usable() holds. Engines share one thing,
 * the mutex-guarded bytecode cache.
 */
#include "json/script_engine.h"

#include <duktape.h>

#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "json/script_heap.h"
#include "text/gbk.h"

namespace larkbox {

namespace {

// Runs one step on a heap with the fatal escape armed. step is a captureless
// function; nothing with a destructor lives between setjmp and a possible longjmp.
template <typename Step>
bool guarded(ScriptEngine::Context* ctx, void* heapData, bool& armed, std::jmp_buf& escape,
             Step step, void* data) {
  // Keep an outer region's escape, should a step ever nest.
  std::jmp_buf outer;
  // Without this save and the restore below, the end of an inner region would disarm the outer one
  // and leave escape aimed at a finished setjmp.
  const bool wasArmed = armed;
  std::memcpy(&outer, &escape, sizeof(std::jmp_buf));
  armed = true;
  volatile bool ok = false;  // read after a longjmp
  if (setjmp(escape) == 0) {
    ok = step(ctx, heapData, data);
  }
  armed = wasArmed;
  std::memcpy(&escape, &outer, sizeof(std::jmp_buf));
  return ok;
}

// Borrowed bytes: the caller's std::string must outlive the protected call. It stays outside the
// step because an error's longjmp would skip its destructor.
struct Source {
  const char* data;
  duk_size_t size;
};

// Flags 0 compile the text as a program, not as eval code, so its declarations become globals. The
// completion value is left for the caller to pop.
duk_ret_t runProgram(duk_context* ctx, void* data) {
  auto* source = static_cast<Source*>(data);
  duk_compile_lstring(ctx, 0, source->data, source->size);
  duk_call(ctx, 0);
  return 1;
}

// Compiles a program and leaves [function, its bytecode] on the stack.
duk_ret_t compileAndDump(duk_context* ctx, void* data) {
  auto* source = static_cast<Source*>(data);
  duk_compile_lstring(ctx, 0, source->data, source->size);
  // duk_dump_function replaces the function on top with its bytecode, so a copy is dumped and the
  // original stays below to be run.
  duk_dup(ctx, -1);
  duk_dump_function(ctx);
  return 2;
}

// Calls the function below the top, dropping the top: [function, x] -> [result].
duk_ret_t callBelowTop(duk_context* ctx, void*) {
  duk_pop(ctx);
  duk_call(ctx, 0);
  return 1;
}

struct Bytecode {
  const char* data;
  std::size_t size;
};

// duk_load_function works on a buffer on the value stack, so the cached bytes are copied there
// first; it replaces that buffer with the function.
duk_ret_t loadAndRun(duk_context* ctx, void* data) {
  auto* code = static_cast<Bytecode*>(data);
  void* buffer = duk_push_fixed_buffer(ctx, code->size);
  std::memcpy(buffer, code->data, code->size);
  duk_load_function(ctx);
  duk_call(ctx, 0);
  return 1;
}

// Bytecode of shared scripts, by script text. Entries live as long as the process and
// are never changed once made, so a pointer into one stays valid.
struct BytecodeCache {
  std::mutex lock;
  std::map<std::string, std::string> byScript;
};

BytecodeCache& bytecodeCache() {
  static BytecodeCache cache;
  return cache;
}

// Converts inside the protected call because ToString may run script, such as an object's own
// toString, and throw.
duk_ret_t evalToText(duk_context* ctx, void* data) {
  auto* source = static_cast<Source*>(data);
  duk_eval_lstring(ctx, source->data, source->size);
  if (!duk_is_null_or_undefined(ctx, -1)) {
    duk_to_string(ctx, -1);  // undefined stays as the mark of the empty text
  }
  return 1;
}

// A number passes unchanged, even the NaN of 0/0; undefined and null give 0; the rest goes through
// ToNumber, so '12' gives 12, while 'abc' gives NaN and then 0.
duk_ret_t evalToNumber(duk_context* ctx, void* data) {
  auto* source = static_cast<Source*>(data);
  duk_eval_lstring(ctx, source->data, source->size);
  double value = 0;
  if (duk_is_number(ctx, -1)) {
    value = duk_get_number(ctx, -1);
  } else if (!duk_is_null_or_undefined(ctx, -1)) {
    value = duk_to_number(ctx, -1);
    if (std::isnan(value)) {
      value = 0;  // a value that does not read as a number cannot be converted
    }
  }
  duk_pop(ctx);
  duk_push_number(ctx, value);
  return 1;
}

duk_ret_t evalToBool(duk_context* ctx, void* data) {
  auto* source = static_cast<Source*>(data);
  duk_eval_lstring(ctx, source->data, source->size);
  const duk_bool_t value = duk_to_boolean(ctx, -1);
  duk_pop(ctx);
  duk_push_boolean(ctx, value);
  return 1;
}

struct ParseRequest {
  const char* name;
  duk_size_t nameSize;
  const char* json;
  duk_size_t jsonSize;
};

// global[name] = JSON.parse(json), with json pushed as a string value.
duk_ret_t parseIntoGlobal(duk_context* ctx, void* data) {
  auto* request = static_cast<ParseRequest*>(data);
  duk_get_global_literal(ctx, "JSON");
  duk_get_prop_literal(ctx, -1, "parse");
  // The second JSON is the call's this value: [JSON, parse, JSON, text] becomes [JSON, result]. A
  // throw skips the assignment below, so the variable keeps its old value.
  duk_dup(ctx, -2);
  duk_push_lstring(ctx, request->json, request->jsonSize);
  duk_call_method(ctx, 1);
  duk_put_global_lstring(ctx, request->name, request->nameSize);
  duk_pop(ctx);
  return 0;
}

// The bytes belong to the Duktape string, so they are converted before the pop. The undefined left
// by evalToText is no string and gives an empty Text.
Text popText(duk_context* ctx) {
  Text result;
  if (duk_is_string(ctx, -1)) {
    duk_size_t size = 0;
    const char* bytes = duk_get_lstring(ctx, -1, &size);
    result = utf8ToGbk(std::string_view(bytes, size));
  }
  duk_pop(ctx);
  return result;
}

}  // namespace

ScriptEngine::ScriptEngine(std::size_t budgetBytes) : heap_(std::make_unique<Heap>(budgetBytes)) {}

std::shared_ptr<ScriptEngine> ScriptEngine::create(std::size_t budgetBytes) {
  std::shared_ptr<ScriptEngine> engine(new ScriptEngine(budgetBytes));
  Heap* heap = engine->heap_.get();
  duk_context* ctx = nullptr;
  // Guarded because a fatal error may come while the heap is being built. ctx_ is set only on
  // success, so the destructor of a failed engine skips duk_destroy_heap.
  guarded(
      nullptr, heap, heap->armed, heap->escape,
      [](duk_context*, void* heapData, void* out) {
        *static_cast<duk_context**>(out) = duk_create_heap(
            &Heap::allocate, &Heap::reallocate, &Heap::release, heapData, &Heap::onFatal);
        return true;
      },
      &ctx);
  if (ctx == nullptr || heap->broken) {
    return nullptr;  // the destructor gives back whatever was allocated
  }
  engine->ctx_ = ctx;
  return engine;
}

// Destroying a heap can run finalizers, hence the guard. releaseAll then frees whatever is still
// linked, which is how a broken heap's memory is returned.
ScriptEngine::~ScriptEngine() {
  if (ctx_ != nullptr && !heap_->broken) {
    guarded(
        ctx_, nullptr, heap_->armed, heap_->escape,
        [](duk_context* ctx, void*, void*) {
          duk_destroy_heap(ctx);
          return true;
        },
        nullptr);
  }
  heap_->releaseAll();
}

bool ScriptEngine::usable() const { return ctx_ != nullptr && !heap_->broken; }

std::size_t ScriptEngine::heapBytes() const { return heap_->used; }

bool ScriptEngine::protectedCall(ProtectedFunction fn, void* data, int nargs, int nrets) {
  if (!usable()) {
    return false;
  }
  struct Call {
    ProtectedFunction fn;
    void* data;
    int nargs;
    int nrets;
  } call{fn, data, nargs, nrets};
  return guarded(
      ctx_, nullptr, heap_->armed, heap_->escape,
      [](duk_context* ctx, void*, void* callData) {
        auto* c = static_cast<Call*>(callData);
        return duk_safe_call(ctx, c->fn, c->data, c->nargs, c->nrets) == DUK_EXEC_SUCCESS;
      },
      &call);
}

bool ScriptEngine::addCode(const Text& script) {
  const std::string utf8 = gbkToUtf8(script);
  Source source{utf8.data(), utf8.size()};
  const bool ok = protectedCall(&runProgram, &source, 0, 1);
  // duk_safe_call leaves one value after success and script error alike, so both are popped; a
  // broken heap's stack must stay untouched.
  if (usable()) {
    duk_pop(ctx_);
  }
  return ok;
}

bool ScriptEngine::addSharedCode(const Text& script) {
  if (!usable()) {
    return false;
  }
  BytecodeCache& cache = bytecodeCache();
  const std::string* bytecode = nullptr;
  {
    // The lock covers the look-up only, so other engines need not wait while the script runs. Two
    // threads may therefore both miss and compile.
    std::lock_guard<std::mutex> hold(cache.lock);
    const auto found = cache.byScript.find(script.str());
    if (found != cache.byScript.end()) {
      bytecode = &found->second;
    }
  }
  if (bytecode != nullptr) {
    Bytecode code{bytecode->data(), bytecode->size()};
    const bool ok = protectedCall(&loadAndRun, &code, 0, 1);
    if (usable()) {
      duk_pop(ctx_);
    }
    return ok;
  }

  // First use in this process: compile here, keep the bytecode, then run.
  const std::string utf8 = gbkToUtf8(script);
  Source source{utf8.data(), utf8.size()};
  if (!protectedCall(&compileAndDump, &source, 0, 2)) {
    if (usable()) {
      duk_pop_2(ctx_);
    }
    return false;
  }
  duk_size_t size = 0;
  const void* dumped = duk_get_buffer_data(ctx_, -1, &size);
  if (dumped != nullptr && size > 0) {
    std::lock_guard<std::mutex> hold(cache.lock);
    // The dump lives in this engine's heap, so the cache takes its own copy. If another thread was
    // first, emplace keeps that entry and pointers into it stay valid.
    cache.byScript.emplace(script.str(), std::string(static_cast<const char*>(dumped), size));
  }
  const bool ok = protectedCall(&callBelowTop, nullptr, 2, 1);
  if (usable()) {
    duk_pop(ctx_);
  }
  return ok;
}

Text ScriptEngine::evalText(const Text& script) {
  const std::string utf8 = gbkToUtf8(script);
  Source source{utf8.data(), utf8.size()};
  const bool ok = protectedCall(&evalToText, &source, 0, 1);
  if (!usable()) {
    return {};
  }
  if (!ok) {
    duk_pop(ctx_);
    return {};
  }
  return popText(ctx_);
}

double ScriptEngine::evalNumber(const Text& script) {
  const std::string utf8 = gbkToUtf8(script);
  Source source{utf8.data(), utf8.size()};
  const bool ok = protectedCall(&evalToNumber, &source, 0, 1);
  if (!usable()) {
    return 0;
  }
  const double value = ok ? duk_get_number(ctx_, -1) : 0;
  duk_pop(ctx_);
  return value;
}

bool ScriptEngine::evalBool(const Text& script) {
  const std::string utf8 = gbkToUtf8(script);
  Source source{utf8.data(), utf8.size()};
  const bool ok = protectedCall(&evalToBool, &source, 0, 1);
  if (!usable()) {
    return false;
  }
  const bool value = ok && duk_get_boolean(ctx_, -1);
  duk_pop(ctx_);
  return value;
}

bool ScriptEngine::evalDropped(const Text& script) {
  const std::string utf8 = gbkToUtf8(script);
  Source source{utf8.data(), utf8.size()};
  // ToBoolean runs no script and cannot throw, so with evalToBool a script error can come only
  // from the evaluation itself.
  const bool ok = protectedCall(&evalToBool, &source, 0, 1);
  if (usable()) {
    duk_pop(ctx_);
  }
  return ok;
}

bool ScriptEngine::parseJsonInto(const Text& name, const Text& json) {
  const std::string nameUtf8 = gbkToUtf8(name);
  const std::string jsonUtf8 = gbkToUtf8(json);
  ParseRequest request{nameUtf8.data(), nameUtf8.size(), jsonUtf8.data(), jsonUtf8.size()};
  const bool ok = protectedCall(&parseIntoGlobal, &request, 0, 1);
  if (usable()) {
    duk_pop(ctx_);
  }
  return ok;
}

}  // namespace larkbox
