#include "web/exchange_limits.h"

#include <mutex>

namespace larkbox {
namespace {

// Exchanges start on worker threads while a test may replace the limits.
std::mutex& limitsLock() {
  static std::mutex lock;
  return lock;
}

ExchangeLimits& limitsInForce() {
  static ExchangeLimits limits;
  return limits;
}

}  // namespace

ExchangeLimits activeLimits() {
  const std::lock_guard<std::mutex> guard(limitsLock());
  return limitsInForce();
}

ScopedLimitsForTest::ScopedLimitsForTest(ExchangeLimits replacement) : saved_(activeLimits()) {
  const std::lock_guard<std::mutex> guard(limitsLock());
  limitsInForce() = replacement;
}

ScopedLimitsForTest::~ScopedLimitsForTest() {
  const std::lock_guard<std::mutex> guard(limitsLock());
  limitsInForce() = saved_;
}

}  // namespace larkbox
