// What the look-ups share for as long as the program runs: the document the answers
// are parsed into and the raw texts of the last answers.
//
// Start-up creates the session before the window and the exit clean-up destroys it
// after the window is gone. Only the window's thread touches it: the background work
// of a look-up only fetches, and its result is stored here on the window's thread.
#pragma once

#include "json/json_document.h"
#include "text/text.h"

namespace larkbox {

class LookUpSession final {
 public:
  // statsDoc is made with its variable "da" and a started engine.
  LookUpSession() = default;
  // Runs destroy() on statsDoc before it is freed.
  ~LookUpSession();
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
};

}  // namespace larkbox
