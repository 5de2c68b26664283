// The runner's hold: a window holds its background work until it is on screen.
#include "stats/background_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace larkbox {
namespace {

using namespace std::chrono_literals;

// The window's thread as a queue the test drains by hand.
class PostedCalls final {
 public:
  BackgroundRunner::PostToWindow poster() {
    return [this](std::function<void()> call) {
      const std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(std::move(call));
    };
  }
  // Runs what has arrived until `done` holds or two seconds have passed.
  bool runUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::vector<std::function<void()>> arrived;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        arrived.swap(calls_);
      }
      for (auto& call : arrived) call();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> calls_;
};

TEST(BackgroundRunnerHold, WorkWaitsForTheReleaseThenRunsAndApplies) {
  PostedCalls window;
  BackgroundRunner runner(window.poster());
  std::atomic<bool> worked{false};
  int applied = 0;
  runner.hold();
  runner.run<int>(
      Claim::Avatar, ShowsBusy::No,
      [&worked](CancelToken&) {
        worked = true;
        return 7;
      },
      [&applied](int& result) { applied = result; });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(worked);
  EXPECT_FALSE(runner.idle());
  runner.release();
  ASSERT_TRUE(window.runUntil([&] { return applied != 0; }));
  EXPECT_EQ(applied, 7);
  EXPECT_TRUE(runner.idle());
}

// A held job that a newer one supersedes still ends, its result dropped, and the newer
// one's applies.
TEST(BackgroundRunnerHold, ASupersededHeldJobIsDropped) {
  PostedCalls window;
  BackgroundRunner runner(window.poster());
  std::vector<int> applied;
  runner.hold();
  for (const int value : {1, 2}) {
    runner.run<int>(
        Claim::Avatar, ShowsBusy::No,
        [value](CancelToken& token) { return token.cancelled() ? -value : value; },
        [&applied](int& result) { applied.push_back(result); });
  }
  runner.release();
  ASSERT_TRUE(window.runUntil([&] { return runner.idle(); }));
  EXPECT_EQ(applied, std::vector<int>{2});
}

// A runner destroyed while held ends at once: its held jobs never run, and nothing of
// them is applied.
TEST(BackgroundRunnerHold, DestroyingAHeldRunnerDropsItsJobs) {
  PostedCalls window;
  std::atomic<bool> worked{false};
  {
    BackgroundRunner runner(window.poster());
    runner.hold();
    runner.run<int>(
        Claim::Figures, ShowsBusy::Yes,
        [&worked](CancelToken&) {
          worked = true;
          return 0;
        },
        [](int&) { ADD_FAILURE() << "a dropped result was applied"; });
  }
  EXPECT_FALSE(worked);
  window.runUntil([] { return true; });
}

}  // namespace
}  // namespace larkbox
