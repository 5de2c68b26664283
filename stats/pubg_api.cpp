/*
 * Builds the request paths of the statistics API, sends one GET through webRequest and turns the
 * response into an ApiAnswer. askPubgApi takes a path and a kind, and the kind alone decides
 * whether the key goes along and how many body bytes are kept. The path builders insert account
 * and season ids unencoded, so an id read from an answer has to pass isPlainApiId first. The
 * functions keep no state of their own between calls.
 */
#include "stats/pubg_api.h"

#include <charconv>

#include "stats/match_list.h"
#include "text/ascii.h"
#include "text/gbk.h"
#include "web/transfer.h"
#include "web/web_request.h"

namespace larkbox {
namespace {

constexpr char kUserAgent[] = "larkbox/1.0";
constexpr std::size_t kMaxIdBytes = 128;

// Compares with explicit ASCII ranges because isalnum depends on the locale. Bytes from 0x80 up
// never match.
bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// The carriage return is cut only at the end, because headerInteger splits at the line feed and a
// CRLF line still carries its '\r' there. The result is a view into the caller's text and must not
// outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

std::string shard(const Text& platform) { return "/shards/" + platform.str(); }

}  // namespace

std::size_t maxAnswerBytes(ApiAnswerKind kind) {
  constexpr std::size_t kKiB = 1024;
  switch (kind) {
    case ApiAnswerKind::PlayerSearch:
    case ApiAnswerKind::Ranked:
      return 256 * kKiB;
    case ApiAnswerKind::Lifetime:
    case ApiAnswerKind::SeasonList:
      return 512 * kKiB;
    case ApiAnswerKind::Match:
      return kMaxMatchAnswerBytes;
    case ApiAnswerKind::Status:
      // A few hundred bytes: its id, version and release time.
      return 16 * kKiB;
  }
  return 256 * kKiB;
}

// askPubgApi uses the same answer to decide whether the Authorization line is sent, so changing a
// kind here also changes whether its requests carry the key.
bool isRateLimited(ApiAnswerKind kind) {
  return kind != ApiAnswerKind::Match && kind != ApiAnswerKind::Status;
}

ApiOutcome outcomeOfStatus(int status) {
  switch (status) {
    case 200:
      return ApiOutcome::Answered;
    case 401:
      return ApiOutcome::KeyRefused;
    case 404:
      return ApiOutcome::NotFound;
    case 429:
      return ApiOutcome::RateLimited;
    default:
      return ApiOutcome::Unreachable;
  }
}

std::string percentEncoded(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and index outside kHex. As
    // unsigned, 0xE9 splits into 0x0E and 0x09 and becomes "%E9".
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

bool isPlainApiId(std::string_view id) {
  // "." and ".." are path segments of their own: "/players/../seasons" climbs.
  if (id.empty() || id.size() > kMaxIdBytes || id == "." || id == "..") return false;
  for (const char c : id) {
    const auto byte = static_cast<unsigned char>(c);
    // The tilde is refused although percentEncoded lets it through. With '/', '?', '#' and '%'
    // refused too, an id cannot end its own path segment or start a query.
    if (!isUnreserved(byte) || c == '~') return false;
  }
  return true;
}

std::string playerSearchPath(const Text& platform, const Text& gbkName) {
  // Converting comes before encoding, because the escapes stand for bytes: 中 is D6 D0 in GBK, but
  // has to be sent as its UTF-8 bytes, "%E4%B8%AD".
  return shard(platform) + "/players?filter[playerNames]=" + percentEncoded(gbkToUtf8(gbkName));
}

std::string lifetimePath(const Text& platform, std::string_view accountId) {
  return shard(platform) + "/players/" + std::string(accountId) + "/seasons/lifetime";
}

std::string seasonsPath(const Text& platform) { return shard(platform) + "/seasons"; }

std::string rankedPath(const Text& platform, std::string_view accountId,
                       std::string_view seasonId) {
  return shard(platform) + "/players/" + std::string(accountId) + "/seasons/" +
         std::string(seasonId) + "/ranked";
}

std::string statusPath() { return "/status"; }

std::optional<std::int64_t> headerInteger(std::string_view headerBlock, std::string_view name) {
  while (!headerBlock.empty()) {
    const std::size_t end = headerBlock.find('\n');
    const std::string_view line = headerBlock.substr(0, end);
    // On a last line without a line feed, end is npos and end + 1 would wrap to 0, so the same
    // line would be read forever; the empty view ends the loop instead.
    headerBlock = end == std::string_view::npos ? std::string_view() : headerBlock.substr(end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos ||
        !equalsIgnoringAsciiCase(trimmed(line.substr(0, colon)), name)) {
      continue;
    }
    const std::string_view value = trimmed(line.substr(colon + 1));
    std::int64_t number = 0;
    const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars stops at the first character that is no digit, so "12abc" leaves a rest and is
    // refused. The first line with the name decides: a bad value there ends the search.
    if (error != std::errc() || rest != value.data() + value.size()) return std::nullopt;
    return number;
  }
  return std::nullopt;
}

namespace {

std::string apiUrl(const PubgApiAccess& access, const std::string& path) {
  return "https://" + access.host.str() + path;
}

}  // namespace

int idleApiConnections(const PubgApiAccess& access) {
  return idleKeptConnections(apiUrl(access, "/"));
}

ApiAnswer askPubgApi(const PubgApiAccess& access, const std::string& path, ApiAnswerKind kind,
                     CancelToken* cancel) {
  WebRequest request;
  request.url = Text(apiUrl(access, path));
  request.headerLines = HeaderLines::AsGiven;
  // The match and status routes need no key, so the key goes only where it is asked for.
  request.headers =
      !isRateLimited(kind)
          ? concatText({"User-Agent: ", kUserAgent, "\r\nAccept: application/vnd.api+json"})
          : concatText({"User-Agent: ", kUserAgent, "\r\nAuthorization: Bearer ", access.apiKey,
                        "\r\nAccept: application/vnd.api+json"});
  request.redirects = RedirectRule::Never;
  request.maxBodyBytes = maxAnswerBytes(kind);
  request.acceptEncoding = AcceptEncoding::Gzip;
  // A look-up makes a dozen requests to one host: they share the name and TLS session
  // caches, as downloads do.
  request.caches = Caches::Shared;
  WebResponse response = webRequest(request, cancel);

  ApiAnswer answer;
  // The status counts only after a complete transfer. A 200 whose body was cut at the limit is
  // Unreachable, so half a document is never taken for an answer.
  answer.outcome = response.end == TransferEnd::Complete ? outcomeOfStatus(response.status)
                                                         : ApiOutcome::Unreachable;
  // Body and rate-limit values are filled in whatever the outcome, since a 429 needs its reset
  // time too. Callers have to look at outcome before they use the body.
  answer.body = std::move(response.body.str());
  answer.rateLimitReset = headerInteger(response.rawHeaders.view(), "X-RateLimit-Reset");
  answer.rateLimitRemaining = headerInteger(response.rawHeaders.view(), "X-RateLimit-Remaining");
  return answer;
}

}  // namespace larkbox
