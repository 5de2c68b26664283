// Shared by the two programs the start-up bench compares: on the first paint of the
// watched window, print the monotonic clock (and whatever the program adds) and leave
// the message loop.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

namespace larkbox::bench {

class FirstPaintReporter final : public QObject {
 public:
  // extraReport runs right after the first-paint line is printed, while the window
  // still exists; it may print lines of its own.
  explicit FirstPaintReporter(std::function<void()> extraReport = {})
      : extraReport_(std::move(extraReport)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!reported_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
      reported_ = true;
      // After this paint has finished, leave the loop. LARKBOX_BENCH_HOLD_MS keeps the
      // program up that much longer, so that its memory map can be read meanwhile
      // (/proc/<pid>/smaps) to see where the memory goes.
      const int holdMs = qEnvironmentVariableIntValue("LARKBOX_BENCH_HOLD_MS");
      QTimer::singleShot(holdMs, qApp, [this] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-paint %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
        std::printf("peak-at-first-paint-kb %ld\n", peakResidentKb());
        if (extraReport_) extraReport_();
        std::fflush(stdout);
        QApplication::closeAllWindows();
        QApplication::quit();
      });
    }
    return false;
  }

 private:
  // The high-water mark of the resident set so far (VmHWM): the start-up's own peak,
  // before whatever the program starts once its window is up.
  static long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string field;
    while (status >> field) {
      long kb = 0;
      if (field == "VmHWM:" && status >> kb) return kb;
    }
    return -1;
  }

  std::function<void()> extraReport_;
  bool reported_ = false;
};

}  // namespace larkbox::bench
