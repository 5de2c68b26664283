// The key's per-minute request budget as the API's last answers told it, so that a
// look-up the API would refuse is not sent at all: the player is told how long to
// wait instead, and the refused request does not eat into the next minute.
//
// Every rate-limited answer (not the match route's) carries X-RateLimit-Remaining, the
// requests left in the current minute, and X-RateLimit-Reset, the Unix time in
// seconds at which the minute ends. Answers of one look-up that arrive side by side
// may come in any order; the lowest count left is the latest.
#pragma once

#include <cstdint>
#include <optional>

#include "stats/pubg_api.h"

namespace larkbox {

class RateBudget final {
 public:
  // Takes what a rate-limited answer says; an answer that names no count or no reset
  // says nothing.
  void note(const ApiAnswer& answer);
  // Takes what another budget learnt from later answers (a look-up's own, kept on its
  // worker, into the session's).
  void takeNewer(const RateBudget& newer);

  // When requests more rate-limited requests cannot go out at now (Unix seconds): the
  // reset time of the spent budget. Nothing when they can, when no answer told the
  // budget yet, and once its minute is over.
  std::optional<std::int64_t> spentUntil(int requests, std::int64_t now) const;

 private:
  std::optional<std::int64_t> remaining_;
  std::optional<std::int64_t> reset_;
};

}  // namespace larkbox
