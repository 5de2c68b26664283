// One complete HTTP exchange with this program's own rules for request header lines,
// cookies, redirects and proxies.
//
// webRequest opens its own connection, sends the request, reads the whole body and the
// final response's header block, closes everything, and then works through the header
// block itself: it reports the redirect target and folds the cookies the server set
// into the caller's cookie text. The client's own cookie engine is off and nothing
// comes from a cache, so all cookie state lives in the caller's values. The call is
// synchronous on the calling thread (the program calls it from worker threads, never
// from the window's) and ends within the limits of web/exchange_limits.h, or at once
// when its CancelToken fires.
//
// The request (WebRequest): every field after the URL may be left as it is; a left-out
// field reads as the empty text, empty bytes or false.
//   url              "http://..." or "https://..."; host, port and path come from
//                    splitUrl. The path (query included) goes out byte for byte, except
//                    that bytes a request line cannot carry (space, control bytes, bytes
//                    of 0x80 and above, "#") are percent-escaped.
//   method           Get, Post, or GetWithBody (the verb "GET" with a body).
//   postText         body as text, used when postBytes is empty.
//   cookies          sent in a "Cookie:" line when not empty.
//   headers          extra request header lines separated by "\r\n", no line break at
//                    the end. The missing default lines are appended in this order:
//                    "Referer: <url>", "Accept: */*", "Accept-Language: zh-cn",
//                    "Content-Type: application/x-www-form-urlencoded" (each only when its
//                    name with colon occurs nowhere in the text, case-sensitive), then
//                    always "Cookie: <cookies>" when cookies is not empty. The user agent
//                    is the text of a "User-Agent:" line (found ignoring case), else
//                    kDefaultUserAgent.
//   returnedLocation the caller's location text as it stands before the call: kept when
//                    it is not empty and the response names no Location.
//   noRedirect       true: a 3xx response is returned as it stands.
//   redirects        which redirects are followed when noRedirect is false: AnyHost (an
//                    http page may move up to https, an https page never down to http;
//                    a refused hop ends the exchange with that redirect's own response)
//                    or SameHostAndPort (the same, and only to the first request's host
//                    and port).
//   postBytes        body as bytes; when empty and a body is sent, postText's bytes.
//   proxy            when given (even empty) the proxy list is "http=" and the text:
//                    plain-http requests go through that proxy, https requests and an
//                    empty proxy text connect directly. Left out: direct.
//   maxBodyBytes     the most body bytes kept, for a caller that knows how large its
//                    answer can be (withBodyCap); 0 keeps the exchange's body limit. A
//                    longer body is cut there, as at that limit.
//   acceptEncoding   Gzip: the request also says "Accept-Encoding: gzip" (a line of the
//                    transfer's own, not part of the header text written back) and a
//                    gzip body is decoded within the body limit (web/transfer.h).
//                    Identity, the default, leaves the request and the body as they are.
//
// The answer (WebResponse) carries the body and every value the exchange writes back:
//   body             the whole body for any status code; what arrived before a
//                    connection broke, a limit struck or the token fired; empty when
//                    nothing arrived.
//   cookies          the merged cookie list (mergeCookies of the request's cookies and
//                    the response's).
//   returnedCookies  the cookies the response set, "name=value" entries joined by ";"
//                    with every space removed.
//   headers          the header text sent (the request's lines with the defaults added).
//   returnedLocation the value of the response's Location header; else the request's
//                    returnedLocation when not empty; else the raw header block.
//   postBytes        the body bytes sent (postText's bytes when postBytes was empty).
//   rawHeaders       the final response's status line and header lines, each ending in
//                    "\r\n", then the blank line; 5000 spaces when the block has 5000
//                    bytes or more or when no response came.
//
// Port 0 (a ":" without digits) means the scheme's default port. When no request can be
// made at all (an empty host or a port outside 0..65535) the body is empty and every
// written-back value is the request's own, unchanged. Any later failure (name look-up,
// refused connection, TLS, a limit, cancellation, a host text that cannot be a host
// name) still gives headers, postBytes, rawHeaders, returnedLocation, returnedCookies
// and cookies as described above.
#pragma once

#include <optional>

#include "text/text.h"
#include "web/cancel_token.h"
#include "web/transfer.h"

namespace larkbox {

// Sent as the user agent when the header text names none.
inline constexpr char kDefaultUserAgent[] =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; Vrim; .NET CLR 2.0.50727; "
    ".NET CLR 3.0.04506.648; .NET CLR 3.5.21022)";

enum class Method { Get, Post, GetWithBody };

struct WebRequest final {
  Text url;
  Method method = Method::Get;
  Text postText;
  Text cookies;
  Text headers;
  Text returnedLocation;
  bool noRedirect = false;
  RedirectRule redirects = RedirectRule::AnyHost;
  Bytes postBytes;
  std::optional<Text> proxy;
  std::size_t maxBodyBytes = 0;
  AcceptEncoding acceptEncoding = AcceptEncoding::Identity;
};

template <typename Body>
struct WebAnswer final {
  Body body;
  Text cookies;
  Text returnedCookies;
  Text headers;
  Text returnedLocation;
  Bytes postBytes;
  Text rawHeaders;
};
using WebResponse = WebAnswer<Bytes>;
using WebTextResponse = WebAnswer<Text>;

WebResponse webRequest(const WebRequest& request, CancelToken* cancel = nullptr);

// The same exchange with the body as a Text (cut at its first zero byte). The proxy
// always goes on as given, a left-out one as the empty text, so a request with the URL
// alone connects directly through the "http=" list.
WebTextResponse webRequestText(WebRequest request, CancelToken* cancel = nullptr);

}  // namespace larkbox
