// Runs the slow part of a handler (its network exchanges) on a worker thread and
// applies the result on the window's thread.
//
// The window never waits: a handler reads what it needs from the window, starts a job
// here and returns. The job's work runs on its own thread with a CancelToken; when it
// is done, its result travels back through the front end's post function and is
// applied on the window's thread. The runner knows nothing of any toolkit: each front
// end gives it a thread-safe post function that queues a call onto its own thread.
//
// Jobs claim what their results write (the figures, the avatar). A newer job
// supersedes every older job that claims any of the same things: the older one is
// cancelled (its exchanges end at once) and its result is never applied. The runner's
// destructor cancels every job, waits for the worker threads (which end promptly,
// since cancellation wakes their exchanges) and drops every result still on its way.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "web/cancel_token.h"

namespace larkbox {

// What a job's result writes into the window; a bit set.
enum class Claim : unsigned {
  Figures = 1U << 0,  // the look-up figures and the document they are read from
  Avatar = 1U << 1,   // the avatar picture
  Matches = 1U << 2,  // the overview's list of recent matches
};
constexpr Claim operator|(Claim a, Claim b) {
  return static_cast<Claim>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// Whether the window shows that it is busy while the job runs.
enum class ShowsBusy { No, Yes };

class BackgroundRunner final {
 public:
  // Queues a call onto the window's thread. Called from worker threads.
  using PostToWindow = std::function<void(std::function<void()>)>;
  // Told on the window's thread when the first busy job starts and the last one ends.
  using BusyChanged = std::function<void(bool busy)>;

  explicit BackgroundRunner(PostToWindow post, BusyChanged busyChanged = {});
  ~BackgroundRunner();
  BackgroundRunner(const BackgroundRunner&) = delete;
  BackgroundRunner& operator=(const BackgroundRunner&) = delete;

  // Starts a job from the window's thread: work(token) runs on a worker thread, then
  // apply(result) on the window's thread, unless a newer job has superseded it.
  template <typename Result>
  void run(Claim claims, ShowsBusy busy, std::function<Result(CancelToken&)> work,
           std::function<void(Result&)> apply) {
    auto result = std::make_shared<Result>();
    start(
        claims, busy,
        [work = std::move(work), result](CancelToken& token) { *result = work(token); },
        [apply = std::move(apply), result] { apply(*result); });
  }

  // Whether a busy job is running (started and not yet applied or dropped).
  bool busy() const { return busyJobs_ > 0; }
  // Whether no job at all is running.
  bool idle() const { return jobs_.empty(); }

  // Cancels every job; their results are dropped. The runner stays usable.
  void cancelAll();

  // While held, started jobs wait for their worker threads, which release starts. A
  // window holds its runner from its created event until its first paint, so that no
  // job (the default avatar's download) loads the network library, competes for the
  // processor or costs a thread's memory while the window starts. A held job is
  // cancelled and superseded as any other; one still held when the runner is
  // destroyed never runs.
  void hold();
  void release();

 private:
  struct Job;
  struct Shared;

  void start(Claim claims, ShowsBusy busy, std::function<void(CancelToken&)> work,
             std::function<void()> apply);
  void finish(std::uint64_t id, const std::function<void()>& apply);
  static void launch(Job& job);

  PostToWindow post_;
  BusyChanged busyChanged_;
  std::shared_ptr<Shared> shared_;
  bool held_ = false;
  std::map<std::uint64_t, std::unique_ptr<Job>> jobs_;
  // The newest job of each claim bit.
  std::map<unsigned, std::uint64_t> newest_;
  std::uint64_t nextId_ = 1;
  int busyJobs_ = 0;
};

}  // namespace larkbox
