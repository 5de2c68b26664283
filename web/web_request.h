// One complete HTTP exchange, synchronous on the calling thread (a worker, never the
// window's), within the limits of web/exchange_limits.h and ended at once by its
// CancelToken. It opens its own connection, reads the whole body and the final header
// block, then works the block through itself: the redirect target and the cookies the
// server set come back in the answer. No cookie engine and no cache of the client's.
//
// The header lines, cookies, redirects and proxy follow the rules of the routine the
// old statistics service was written for (docs/notes/web.md has them in full, and
// request_text.h each text rule); a request of our own (the official API) asks for its
// lines as given instead. When no request can be made at all (an empty host, a port
// outside 0..65535) the body is empty and every written-back value is the request's
// own; any later failure (name look-up, refused connection, TLS, a limit, cancellation)
// still gives every value below.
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
enum class HeaderLines { WithDefaults, AsGiven };
enum class Caches { PerExchange, Shared };

// Every field after the URL may be left as it is.
struct WebRequest final {
  // "http://..." or "https://..."; the path goes out byte for byte, but for the bytes a
  // request line cannot carry (requestLinePath). Port 0 is the scheme's own.
  Text url;
  Method method = Method::Get;  // GetWithBody: the verb "GET" with a body
  Text postText;                // the body when postBytes is empty
  Text cookies;                 // sent in a "Cookie:" line when not empty
  // Extra lines joined by "\r\n". WithDefaults: the missing default lines are added
  // (requestHeaderText) and the agent is a "User-Agent:" line's text, else
  // kDefaultUserAgent. AsGiven: the lines as they are; a "User-Agent:" line is the
  // client's agent, and without one no agent is sent.
  Text headers;
  HeaderLines headerLines = HeaderLines::WithDefaults;
  // Kept in the answer when the response names no Location.
  Text returnedLocation;
  // Which redirects are followed (web/transfer.h); a refused hop ends the exchange with
  // that redirect's own response.
  RedirectRule redirects = RedirectRule::AnyHost;
  Bytes postBytes;
  // Given (even empty): the proxy list "http=<proxy>", which only plain-http requests
  // with a proxy text go through. Left out: direct.
  std::optional<Text> proxy;
  // The most body bytes kept (withBodyCap); 0 keeps the exchange's body limit.
  std::size_t maxBodyBytes = 0;
  // Shared: the process's name and TLS session caches and its kept connections
  // (TransferRequest::keepConnection), for one host asked again and again.
  Caches caches = Caches::PerExchange;
  // Gzip: "Accept-Encoding: gzip" goes out and a gzip body is decoded within the body
  // limit (web/transfer.h). Identity leaves the request and the body as they are.
  AcceptEncoding acceptEncoding = AcceptEncoding::Identity;
};

template <typename Body>
struct WebAnswer final {
  // Whatever arrived, for any status: all of it, or what came before a broken
  // connection, a limit or the token.
  Body body;
  Text cookies;          // mergeCookies of the request's and the response's
  Text returnedCookies;  // the cookies the response set ("name=value", ";" between)
  Text headers;          // the header text sent, default lines included
  // The response's Location; else the request's returnedLocation when not empty; else
  // the raw header block.
  Text returnedLocation;
  Bytes postBytes;  // the body sent
  // The final status line and header lines, each ending in "\r\n", then the blank
  // line; 5000 spaces when the block has 5000 bytes or more, or none came.
  Text rawHeaders;
  int status = 0;  // 0 when no response came
  TransferEnd end = TransferEnd::Failed;
};
using WebResponse = WebAnswer<Bytes>;
using WebTextResponse = WebAnswer<Text>;

WebResponse webRequest(const WebRequest& request, CancelToken* cancel = nullptr);

// The same exchange with the body as a Text (cut at its first zero byte). The proxy
// always goes on as given, a left-out one as the empty text, so a request with the URL
// alone connects directly through the "http=" list.
WebTextResponse webRequestText(WebRequest request, CancelToken* cancel = nullptr);

}  // namespace larkbox
