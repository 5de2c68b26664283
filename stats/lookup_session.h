// What the look-ups share for as long as the program runs: the document the answers
// are parsed into and the raw texts of the last answers.
//
// Start-up creates the session before the window and the exit clean-up destroys it
// after the window is gone. Only the window's thread touches it: the background work
// of a look-up fetches and parses into documents of its own, and its result is stored
// here on the window's thread.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "json/json_document.h"
#include "stats/answer_cache.h"
#include "stats/rate_budget.h"
#include "stats/season_cache.h"
#include "text/text.h"

namespace larkbox {

class LookUpSession final {
 public:
  // statsDoc is made with its variable "da" and a started engine.
  LookUpSession() = default;
  LookUpSession(const LookUpSession&) = delete;
  LookUpSession& operator=(const LookUpSession&) = delete;

  // Holds whichever answer was parsed last, overview or squad.
  JsonDocument statsDoc;
  // The body of the last overview answer. Only the overview look-up replaces it, so
  // after a squad look-up it still holds the last overview.
  Text overviewResponse;
  // What the avatar rule cut out of overviewResponse last, e.g. "3c\/3c9e...".
  Text avatarHash;
  // The body of the last squad answer.
  Text squadResponse;

  // The official statistics API (stats/pubg_lookups.h).
  // Account ids by name and answers by request path, each for two minutes.
  AnswerCache apiAnswers;
  // The current season by platform, kept on disk for a day (season_cache.h); read
  // from the data folder at the first look-up of the run.
  std::optional<SeasonCache> seasons;
  // The key's per-minute budget as the last answers told it.
  RateBudget rateBudget;
  // A key entered in the key dialog during this run. It is used before the settings
  // file's, so the look-ups keep working when the file cannot be written.
  Text enteredApiKey;
  // Wall-clock time: the age of cached answers, the time shown as "更新时间", the
  // wait in the rate-limit message. Tests set a fixed one.
  std::function<std::chrono::system_clock::time_point()> clock = [] {
    return std::chrono::system_clock::now();
  };
};

}  // namespace larkbox
