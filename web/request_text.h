// The text work of webRequest around the wire: the user agent and the header lines a
// request carries, the path as a request line can carry it, and what the caller learns
// from the response's header block. Kept apart from the transfer so that each rule can
// be tested (and fuzzed) without a server.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace larkbox {

// The raw header block has room for this many bytes, its terminating zero included:
// a block of this length or longer does not fit and reads as that many spaces.
inline constexpr int kRawHeaderRoom = 5000;

// The agent a header text asks for. A "User-Agent:" found anywhere, ignoring case,
// gives the trimmed text after it up to the next "\r\n". When that is empty (the line
// is the last one, with no break after it) the agent is the trimmed value of the line
// from that "User-Agent:" on, so a last line "User-Agent: X" gives X whatever lines
// come before it. The agent never holds a CR or LF: it ends before the first one.
// Without such a name: kDefaultUserAgent.
Text userAgentFor(const Text& headers);

// The header text a request sends: headers with the missing default lines appended in
// this order, each test a case-sensitive search anywhere in the text as it stands:
// "Referer: <url>" (without a leading "\r\n" when headers is empty), "Accept: */*",
// "Accept-Language: zh-cn", "Content-Type: application/x-www-form-urlencoded"; then
// "Cookie: <cookies>" whenever cookies is not empty.
Text requestHeaderText(const Text& headers, const Text& url, const Text& cookies);

// The header text with "Cookie: <cookies>" appended when cookies is not empty, as
// requestHeaderText ends it, and nothing else added.
Text withCookieLine(const Text& headers, const Text& cookies);

// Takes the first "User-Agent:" line (name ignoring case) out of the lines and returns
// its trimmed value; the empty text, and the lines unchanged, without one.
std::string takeUserAgentLine(std::vector<std::string>& lines);

// The header text cut into the lines handed to the HTTP client: split at every CR or LF
// (a lone line feed must not smuggle a second line into the request), empty lines
// dropped.
std::vector<std::string> requestHeaderLines(const Text& headerText);

// The path as it goes into the request line: every byte kept except those a request
// line cannot carry (space, control bytes, DEL, bytes of 0x80 and above, and "#",
// which would start a fragment), which become "%XX" in upper-case hex.
std::string requestLinePath(const Text& path);

// Whether a host text can name a host: letters, digits, ".", "-" and "_" only.
bool isPlainHostName(const Text& host);

// The raw header block as the caller gets it: the block, or kRawHeaderRoom spaces when
// it is empty or has kRawHeaderRoom bytes or more (it would not fit the room with its
// terminating zero).
Text rawHeadersFromBlock(const std::string& block);

// What the caller learns from the raw header block, on the caller's variables:
// returnedCookies becomes the "Set-Cookie:" entries (up to each line's first ";")
// joined by "; "; returnedLocation becomes the value of the last line that holds
// "Location:" (a Content-Location line counts too), or the raw block when it is still
// empty afterwards (it is never cleared); then mergeCookies(cookies, returnedCookies).
void readResponseHeaders(const Text& rawHeaders, Text& returnedLocation, Text& returnedCookies,
                         Text& cookies);

}  // namespace larkbox
