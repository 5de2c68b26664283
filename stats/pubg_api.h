// The game's official statistics API as the look-ups use it: the four request paths,
// one exchange with the user's key, and what an answer's status means.
//
// Every request is a GET over HTTPS to the API host with exactly these header lines
// besides Host and the user agent:
//   Authorization: Bearer <key>
//   Accept: application/vnd.api+json
//   Accept-Encoding: gzip (the transfer layer's; a match answer shrinks about tenfold)
// The API never redirects, so no redirect is followed: an answer can choose neither the
// server nor the path the key is sent to next. The exchange runs on the calling thread
// (a worker of the BackgroundRunner), within the limits of web/exchange_limits.h with
// the body limit of its kind of answer, and ends at once when its CancelToken fires.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/text.h"
#include "web/cancel_token.h"

namespace larkbox {

// Where and as whom the API is asked.
struct PubgApiAccess final {
  Text host;      // host[:port]
  Text apiKey;    // usableApiKey (user_settings.h): printable ASCII without blanks
  Text platform;  // usablePlatform: "steam", "kakao", ...
};

// What one answer means for the look-up.
enum class ApiOutcome {
  Answered,     // 200: body holds the JSON:API document
  NotFound,     // 404
  KeyRefused,   // 401
  RateLimited,  // 429
  Unreachable,  // no answer at all, or any other status (5xx, 400, 415, a refused redirect)
};

// What an exchange asks for, which decides the largest answer kept. Status is the API's
// own "/status", which a look-up asks only to have a second connection ready
// (docs/notes/stats.md).
enum class ApiAnswerKind { PlayerSearch, Lifetime, SeasonList, Ranked, Match, Status };

// Whether the API counts requests of that kind against the key's per-minute budget:
// every kind but the match and the status, which need no key and are not rate-limited.
bool isRateLimited(ApiAnswerKind kind);

// The most body bytes kept of an answer of that kind: a few times the largest the API
// sends (docs/notes/stats.md). A longer answer is not one of the API's; it is cut
// there, which makes the exchange count as unreachable. The cap holds for the decoded
// bytes of a compressed answer.
std::size_t maxAnswerBytes(ApiAnswerKind kind);

struct ApiAnswer final {
  ApiOutcome outcome = ApiOutcome::Unreachable;
  std::string body;  // UTF-8, as it arrived
  // X-RateLimit-Reset (a Unix time in seconds) when the answer carries a valid one.
  std::optional<std::int64_t> rateLimitReset;
  // X-RateLimit-Remaining: the requests left in the key's current minute.
  std::optional<std::int64_t> rateLimitRemaining;
};

ApiOutcome outcomeOfStatus(int status);

// Every byte but the unreserved ASCII ones (letters, digits, "-", ".", "_", "~")
// written as "%XX" with upper-case hex.
std::string percentEncoded(std::string_view bytes);

// Whether an id from an answer (an account id, a season id) may go into a request
// path as it stands: 1 to 128 letters, digits, ".", "-" and "_", and not the dot
// segment "." or "..", which a path would read as "this folder" or "the folder above".
// An answer arrives from the network; it must not be able to change what a later
// request asks for.
bool isPlainApiId(std::string_view id);

// "/shards/<platform>/players?filter[playerNames]=<name>", the name converted from
// GBK to UTF-8 and percent-encoded.
std::string playerSearchPath(const Text& platform, const Text& gbkName);
// "/shards/<platform>/players/<accountId>/seasons/lifetime"
std::string lifetimePath(const Text& platform, std::string_view accountId);
// "/shards/<platform>/seasons"
std::string seasonsPath(const Text& platform);
// "/shards/<platform>/players/<accountId>/seasons/<seasonId>/ranked"
std::string rankedPath(const Text& platform, std::string_view accountId, std::string_view seasonId);
// "/status"
std::string statusPath();

// Connections to the API's host kept open and idle now (web/transfer.h).
int idleApiConnections(const PubgApiAccess& access);

// The integer value of the first header line named name (ignoring case) in a raw
// header block; nothing when there is no such line or its value is not a whole
// number that fits 64 bits.
std::optional<std::int64_t> headerInteger(std::string_view headerBlock, std::string_view name);

// One GET of "https://<host><path>" as described above.
ApiAnswer askPubgApi(const PubgApiAccess& access, const std::string& path, ApiAnswerKind kind,
                     CancelToken* cancel);

}  // namespace larkbox
