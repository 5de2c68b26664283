/*
 * Keeps one process-wide set of limits behind a mutex and hands out copies, so a caller's copy
 * does not change when a test swaps the set.
 */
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

ExchangeLimits withBodyCap(ExchangeLimits limits, std::size_t cap) {
  if (cap != 0 && cap < limits.maxBodyBytes) limits.maxBodyBytes = cap;
  return limits;
}

// saved_ is filled before the guard is taken: activeLimits() locks the same non-recursive mutex,
// so calling it under the guard would deadlock.
ScopedLimitsForTest::ScopedLimitsForTest(ExchangeLimits replacement) : saved_(activeLimits()) {
  const std::lock_guard<std::mutex> guard(limitsLock());
  limitsInForce() = replacement;
}

ScopedLimitsForTest::~ScopedLimitsForTest() {
  const std::lock_guard<std::mutex> guard(limitsLock());
  limitsInForce() = saved_;
}

}  // namespace larkbox
