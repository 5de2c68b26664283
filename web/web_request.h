// One complete HTTP exchange on libcurl, with this program's own rules for request
// header lines, cookies, redirects and proxies.
//
// webRequest opens its own connection, sends the request, reads the whole body and
// the final response's header block, closes everything, and then works through the
// header block itself: it reports the redirect target and folds the cookies the
// server set into the caller's cookie text. curl's cookie engine is off and nothing
// comes from a cache, so all cookie state lives in the caller's variables. The call
// is synchronous and blocks until the body has been read, the server has closed or
// a time-out of web/timeouts.h has struck.
//
// Arguments, in order (every one after the URL may be left out; a left-out one reads
// as the empty text, empty bytes, 0 or false). The pointer arguments are variables of
// the caller that the call writes back; nullptr means "left out".
//   url              "http://..." or "https://..."; host, port and path come from
//                    urlHost/urlPort/urlPath. The path (query included) goes out byte
//                    for byte, except that bytes a request line cannot carry (space,
//                    control bytes, bytes of 0x80 and above, "#") are percent-escaped.
//   method           1 sends "POST", any other value "GET"; any value other than 0
//                    also sends a body (postBytes, or postText when postBytes is empty).
//   postText         body as text, used when *postBytes is empty.
//   cookies          in and written back: sent in a "Cookie:" line when not empty;
//                    receives the merged cookie list (mergeCookies).
//   returnedCookies  written back: the cookies the response set, "name=value" entries
//                    joined by ";" with every space removed.
//   headers          in and written back: extra request header lines separated by
//                    "\r\n", no line break at the end; receives the header text sent,
//                    that is, with the missing default lines appended in this order:
//                    "Referer: <url>", "Accept: */*", "Accept-Language: zh-cn",
//                    "Content-Type: application/x-www-form-urlencoded" (each only when
//                    its name with colon occurs nowhere in the text, case-sensitive),
//                    then always "Cookie: <cookies>" when cookies is not empty.
//                    The user agent is the text of a "User-Agent:" line (found
//                    ignoring case), else kDefaultUserAgent.
//   returnedLocation written back: the value of the response's Location header; when
//                    it is still empty at the end, the raw header block. Never cleared.
//   noRedirect       true: a 3xx response is returned as it stands; otherwise
//                    redirects are followed (an http page may redirect to https,
//                    but an https page is never followed down to http: that
//                    redirect's own header block ends the exchange).
//   postBytes        in and written back: body as bytes; receives the bytes of
//                    postText when it is empty and a body is sent.
//   proxy            when given (even empty) the proxy list is "http=" and the text:
//                    plain-http requests go through that proxy, https requests and an
//                    empty proxy text connect directly. When left out: direct.
//   rawHeaders       written back: the final response's status line and header lines,
//                    each ending in "\r\n", then the blank line; 5000 spaces when the
//                    block has 5000 bytes or more or when no response came.
//
// Result: the whole body, for any status code; what arrived before a connection broke
// or a time-out struck; empty bytes when nothing arrived.
//
// Port 0 (a ":" without digits) means the scheme's default port. When no request can be
// made at all (no curl handle, an empty host or a port outside 0..65535) the result is
// empty and no caller variable is touched. Any later failure
// (name look-up, refused connection, TLS, time-out, a host name that cannot be a host)
// still writes back headers, postBytes, rawHeaders, returnedLocation, returnedCookies
// and cookies as described above.
#pragma once

#include <optional>

#include "text/text.h"

namespace larkbox {

// Sent as the user agent when the header text names none.
inline constexpr char kDefaultUserAgent[] =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; Vrim; .NET CLR 2.0.50727; "
    ".NET CLR 3.0.04506.648; .NET CLR 3.5.21022)";

// Methods by number, as callers pass them.
inline constexpr int kMethodGet = 0;
inline constexpr int kMethodPost = 1;

Bytes webRequest(const Text& url, int method = kMethodGet, const Text& postText = {},
                 Text* cookies = nullptr, Text* returnedCookies = nullptr,
                 Text* headers = nullptr, Text* returnedLocation = nullptr,
                 bool noRedirect = false, Bytes* postBytes = nullptr,
                 const std::optional<Text>& proxy = std::nullopt, Text* rawHeaders = nullptr);

// The same exchange with the body as a Text (cut at its first zero byte). The proxy
// always goes on to webRequest as given, a left-out one as the empty text, so a call
// with the URL alone connects directly through the "http=" list.
Text webRequestText(const Text& url, int method = kMethodGet, const Text& postText = {},
                    Text* cookies = nullptr, Text* returnedCookies = nullptr,
                    Text* headers = nullptr, Text* returnedLocation = nullptr,
                    bool noRedirect = false, Bytes* postBytes = nullptr,
                    const std::optional<Text>& proxy = std::nullopt,
                    Text* rawHeaders = nullptr);

}  // namespace larkbox
