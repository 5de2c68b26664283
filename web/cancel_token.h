// A way to end running exchanges from another thread.
//
// The look-ups run their exchanges on worker threads. When a newer look-up replaces an
// older one, or the program exits, the older exchanges must end now, not when a
// silent server's stall limit strikes. A CancelToken is handed to the exchange; the
// exchange registers a waker that interrupts its wait (the HTTP client's poll) and
// checks cancelled() between steps.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <mutex>

namespace larkbox {

class CancelToken final {
 public:
  // Wakes registered exchanges; later registrations wake at once. Thread-safe, and
  // calling it again does nothing.
  void cancel();
  bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }

  // Keeps a waker registered for its lifetime. The waker runs on the cancelling
  // thread, under the token's lock: it must only poke the exchange (for example
  // wake a poll), never wait for it. Once the registration is gone its waker is
  // never called again.
  class Registration final {
   public:
    Registration() = default;
    Registration(CancelToken* token, std::function<void()> waker);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

   private:
    CancelToken* token_ = nullptr;
    std::list<std::function<void()>>::iterator entry_;
  };

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex lock_;
  std::list<std::function<void()>> wakers_;
};

}  // namespace larkbox
