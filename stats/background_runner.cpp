#include "stats/background_runner.h"

namespace larkbox {

// Lives as long as any posted completion may still arrive; a completion whose runner
// is gone does nothing.
struct BackgroundRunner::Shared final {
  BackgroundRunner* runner = nullptr;
};

struct BackgroundRunner::Job final {
  unsigned claims = 0;
  ShowsBusy busy = ShowsBusy::No;
  std::shared_ptr<CancelToken> token = std::make_shared<CancelToken>();
  // What the worker thread runs, until it is started.
  std::function<void()> worker;
  std::thread thread;
};

BackgroundRunner::BackgroundRunner(PostToWindow post, BusyChanged busyChanged)
    : post_(std::move(post)),
      busyChanged_(std::move(busyChanged)),
      shared_(std::make_shared<Shared>()) {
  shared_->runner = this;
}

BackgroundRunner::~BackgroundRunner() {
  shared_->runner = nullptr;
  for (auto& [id, job] : jobs_) job->token->cancel();
  for (auto& [id, job] : jobs_) {
    if (job->thread.joinable()) job->thread.join();
  }
}

void BackgroundRunner::cancelAll() {
  for (auto& [id, job] : jobs_) job->token->cancel();
  newest_.clear();
}

void BackgroundRunner::hold() { held_ = true; }

void BackgroundRunner::release() {
  held_ = false;
  for (auto& [id, job] : jobs_) {
    if (job->worker) launch(*job);
  }
}

void BackgroundRunner::launch(Job& job) { job.thread = std::thread(std::exchange(job.worker, {})); }

void BackgroundRunner::start(Claim claims, ShowsBusy busy, std::function<void(CancelToken&)> work,
                             std::function<void()> apply) {
  const std::uint64_t id = nextId_++;
  auto job = std::make_unique<Job>();
  job->claims = static_cast<unsigned>(claims);
  job->busy = busy;

  // Every older job that writes any of the same things is superseded.
  for (unsigned bit = 1; bit != 0 && bit <= job->claims; bit <<= 1) {
    if ((job->claims & bit) == 0) continue;
    const auto older = newest_.find(bit);
    if (older != newest_.end()) {
      const auto running = jobs_.find(older->second);
      if (running != jobs_.end()) running->second->token->cancel();
    }
    newest_[bit] = id;
  }

  if (busy == ShowsBusy::Yes && busyJobs_++ == 0 && busyChanged_) busyChanged_(true);

  // The worker holds only what it needs: its token, the post function and a weak
  // way back to the runner.
  std::weak_ptr<Shared> back = shared_;
  job->worker = [work = std::move(work), apply = std::move(apply), token = job->token, post = post_,
                 back, id]() mutable {
    work(*token);
    post([back, id, apply = std::move(apply)] {
      const std::shared_ptr<Shared> shared = back.lock();
      if (shared && shared->runner != nullptr) shared->runner->finish(id, apply);
    });
  };
  if (!held_) launch(*job);
  jobs_.emplace(id, std::move(job));
}

void BackgroundRunner::finish(std::uint64_t id, const std::function<void()>& apply) {
  const auto found = jobs_.find(id);
  if (found == jobs_.end()) return;
  std::unique_ptr<Job> job = std::move(found->second);
  jobs_.erase(found);
  // The worker has posted this as its last act; joining only waits for it to return.
  if (job->thread.joinable()) job->thread.join();

  bool current = !job->token->cancelled();
  for (unsigned bit = 1; bit != 0 && bit <= job->claims; bit <<= 1) {
    if ((job->claims & bit) == 0) continue;
    const auto newest = newest_.find(bit);
    if (newest == newest_.end() || newest->second != id) {
      current = false;
    } else {
      newest_.erase(newest);
    }
  }
  // Not busy any more before the result is shown: applying it may open a message box.
  if (job->busy == ShowsBusy::Yes && --busyJobs_ == 0 && busyChanged_) busyChanged_(false);
  if (current) apply();
}

}  // namespace larkbox
