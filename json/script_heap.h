// The memory of a ScriptEngine's Duktape heap and its fatal-error escape, for
// script_engine.cpp only.
#pragma once

#include <duktape.h>

#include <csetjmp>
#include <cstddef>
#include <cstdlib>

#include "json/script_engine.h"

namespace larkbox {

// The heap's memory and its fatal-error escape.
//
// Every block Duktape allocates carries a small header that links it into a list, so
// that after a fatal error the whole heap can be given back without asking Duktape,
// whose state is then undefined, to destroy it; the header also holds the block's size,
// so that the heap's total is known and held to its budget.
struct ScriptEngine::Heap {
  struct alignas(std::max_align_t) Block {
    Block* prev;
    Block* next;
    std::size_t size;
  };

  explicit Heap(std::size_t budgetBytes) : budget(budgetBytes) {}

  Block blocks{&blocks, &blocks, 0};
  const std::size_t budget;
  std::size_t used = 0;
  std::jmp_buf escape{};
  bool armed = false;
  bool broken = false;

  void link(Block* block) {
    block->prev = &blocks;
    block->next = blocks.next;
    blocks.next->prev = block;
    blocks.next = block;
  }
  static void unlink(Block* block) {
    block->prev->next = block->next;
    block->next->prev = block->prev;
  }
  void releaseAll() {
    while (blocks.next != &blocks) {
      Block* block = blocks.next;
      unlink(block);
      std::free(block);
    }
    used = 0;
  }
  // Whether `more` bytes fit the budget besides `freed` bytes given back at once.
  bool fits(std::size_t more, std::size_t freed) const {
    return more <= freed || more - freed <= budget - used;
  }

  // A failed allocation makes Duktape collect garbage and try once more, then throw
  // an error inside the protected call that asked: the budget ends a parse cleanly.
  static void* allocate(void* udata, duk_size_t size) {
    auto* heap = static_cast<Heap*>(udata);
    if (size == 0 || !heap->fits(size, 0)) {
      return nullptr;
    }
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
    if (block == nullptr) {
      return nullptr;
    }
    block->size = size;
    heap->used += size;
    heap->link(block);
    return block + 1;
  }
  static void release(void* udata, void* ptr) {
    if (ptr == nullptr) {
      return;
    }
    Block* block = static_cast<Block*>(ptr) - 1;
    static_cast<Heap*>(udata)->used -= block->size;
    unlink(block);
    std::free(block);
  }
  static void* reallocate(void* udata, void* ptr, duk_size_t size) {
    if (ptr == nullptr) {
      return allocate(udata, size);
    }
    if (size == 0) {
      release(udata, ptr);
      return nullptr;
    }
    auto* heap = static_cast<Heap*>(udata);
    Block* block = static_cast<Block*>(ptr) - 1;
    const std::size_t old = block->size;
    if (!heap->fits(size, old)) {
      return nullptr;  // the old block is still valid
    }
    unlink(block);
    auto* moved = static_cast<Block*>(std::realloc(block, sizeof(Block) + size));
    if (moved == nullptr) {
      heap->link(block);  // the old block is still valid
      return nullptr;
    }
    moved->size = size;
    heap->used = heap->used - old + size;
    heap->link(moved);
    return moved + 1;
  }

  // Duktape's fatal handler must not return. Inside a protected region it jumps back
  // to that region's entry, which marks the heap broken; outside one (which no code
  // path of ours reaches) there is nothing safe left to do.
  [[noreturn]] static void onFatal(void* udata, const char* /*message*/) {
    auto* heap = static_cast<Heap*>(udata);
    if (heap != nullptr && heap->armed) {
      heap->broken = true;
      std::longjmp(heap->escape, 1);
    }
    std::abort();
  }
};

}  // namespace larkbox
