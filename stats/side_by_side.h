// Exchanges of one look-up run side by side on the worker's own thread and a few
// more: a look-up waits on round trips, not on our microseconds, so the requests that
// need nothing of each other go out together.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace larkbox {

// Runs every task, at most atOnce of them at the same time, and returns when all have
// returned. The calling thread takes tasks too. A task ends early by itself when the
// look-up's CancelToken fires; nothing here waits for anything else.
inline void runSideBySide(const std::vector<std::function<void()>>& tasks, std::size_t atOnce) {
  std::atomic<std::size_t> next{0};
  const auto takeTasks = [&tasks, &next] {
    for (std::size_t i = next++; i < tasks.size(); i = next++) tasks[i]();
  };
  const std::size_t together = std::min(atOnce, tasks.size());
  const std::size_t helpers = together == 0 ? 0 : together - 1;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (std::size_t i = 0; i < helpers; ++i) threads.emplace_back(takeTasks);
  takeTasks();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace larkbox
