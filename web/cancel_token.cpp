/*
 * One mutex guards the waker list and the moment of cancelling, so a waker is either in the list
 * when cancel() walks it or sees the flag when it registers.
 */
#include "web/cancel_token.h"

#include <utility>

namespace larkbox {

void CancelToken::cancel() {
  const std::lock_guard<std::mutex> guard(lock_);
  // Only the first call finds false here, so no waker is run twice.
  if (cancelled_.exchange(true, std::memory_order_acq_rel)) return;
  for (const std::function<void()>& waker : wakers_) waker();
}

CancelToken::Registration::Registration(CancelToken* token, std::function<void()> waker)
    : token_(token) {
  if (token_ == nullptr) return;
  const std::lock_guard<std::mutex> guard(token_->lock_);
  entry_ = token_->wakers_.insert(token_->wakers_.end(), std::move(waker));
  // Cancelled before the exchange got here: wake it right away.
  if (token_->cancelled()) (*entry_)();
}

CancelToken::Registration::~Registration() {
  if (token_ == nullptr) return;
  const std::lock_guard<std::mutex> guard(token_->lock_);
  token_->wakers_.erase(entry_);
}

}  // namespace larkbox
