#include "stats/rate_budget.h"

namespace larkbox {

void RateBudget::note(const ApiAnswer& answer) {
  if (!answer.rateLimitRemaining || !answer.rateLimitReset) return;
  // A later minute starts afresh; within one minute the lowest count is the latest.
  if (!reset_ || *answer.rateLimitReset != *reset_ || *answer.rateLimitRemaining < *remaining_) {
    remaining_ = answer.rateLimitRemaining;
    reset_ = answer.rateLimitReset;
  }
}

void RateBudget::takeNewer(const RateBudget& newer) {
  if (!newer.remaining_) return;
  remaining_ = newer.remaining_;
  reset_ = newer.reset_;
}

std::optional<std::int64_t> RateBudget::spentUntil(int requests, std::int64_t now) const {
  if (!remaining_ || !reset_ || now >= *reset_ || *remaining_ >= requests) return std::nullopt;
  return reset_;
}

}  // namespace larkbox
