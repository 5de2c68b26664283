// A window's file store that counts what goes through it, for the tests of the
// pictures kept between starts on both front ends: how many reads found a file, and
// how many writes there were (the writes come from the cache's own thread).
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <utility>

#include "layout/drawn_picture_cache.h"

namespace larkbox::testing {

struct FileStoreCounts final {
  std::atomic<int> readsFound = 0;
  std::atomic<int> writes = 0;
};

// The store, passing everything on to `inner` and counting it in `counts` (which must
// outlive the store and every window holding it).
inline WindowFileStore countingStore(WindowFileStore inner, FileStoreCounts& counts) {
  WindowFileStore counted;
  counted.read = [inner, &counts](const std::string& name, std::uint64_t mostBytes) {
    auto bytes = inner.read(name, mostBytes);
    if (bytes) ++counts.readsFound;
    return bytes;
  };
  counted.write = [inner, &counts](const std::string& name, std::string_view bytes) {
    ++counts.writes;
    return inner.write(name, bytes);
  };
  return counted;
}

}  // namespace larkbox::testing
