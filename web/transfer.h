// One HTTP exchange on the platform's HTTP client: the layer under webRequest and
// downloadBytes. The two differ only in what they ask of it (version, agent, header
// lines, redirect rules); both get the same trust setting, limits and cancellation.
//
// A transfer sends one request, follows redirects by the given rule, and hands back
// the last response's body and header block. It never fails loudly: whatever goes
// wrong (no connection, TLS, a limit, cancellation) ends it with what had arrived.
// One implementation per platform (transfer_curl.cpp; WinINet on Windows).
#pragma once

#include <string>
#include <vector>

#include "web/cancel_token.h"
#include "web/exchange_limits.h"

namespace larkbox {

enum class HttpVersion { Http10, Http11 };

// Which redirects a transfer follows. Whatever the rule, only http and https are
// spoken, and a transfer that started on https never follows a redirect down to plain
// http (anyone on the way could then read or change what follows).
enum class RedirectRule {
  // The 3xx response is the answer.
  Never,
  // Any host: http may move up to https, https stays on https.
  AnyHost,
  // Only to the same host and port as the first request, by the same scheme rules.
  SameHostAndPort,
};

// Why a transfer ended; the caller's result is the same in every case (what arrived),
// the reason only helps tests and logs.
enum class TransferEnd {
  Complete,         // the last response arrived whole
  Failed,           // no connection, TLS refused, the peer closed early, a bad URL
  RedirectRefused,  // a redirect the rule does not allow: its own response is the answer
  TimedOut,         // connect, stall or deadline limit
  BodyCapped,       // the body limit: the body is cut there
  HeadersCapped,    // the header limit
  Cancelled,        // the CancelToken fired
};

// Which coding of the body a request accepts besides the body as it is.
enum class AcceptEncoding {
  // No Accept-Encoding line; a body is kept as it came, whatever its coding.
  Identity,
  // "Accept-Encoding: gzip" goes out right after the User-Agent line (before the
  // request's own lines), and an answer whose Content-Encoding is gzip is decoded as
  // it arrives. The body limit counts decoded bytes: a coded body that decodes past it
  // ends as BodyCapped with the limit's worth, so a small "compression bomb" costs no
  // more than the limit. A coded body that is not a whole gzip stream, or an answer in
  // a coding that is neither identity nor gzip, is a failed read (Failed; libcurl
  // also decodes the other codings it knows, deflate, br and zstd). The header block
  // is the answer's as it came (its Content-Encoding and Content-Length included).
  Gzip,
};

struct TransferRequest final {
  // Absolute "http://" or "https://" URL whose path a request line can carry as it
  // stands (no "#"). The user name and password of "user:password@host" are sent.
  std::string url;
  std::string verb = "GET";
  bool sendBody = false;
  std::string body;
  // Empty: no User-Agent line unless headerLines holds one.
  std::string userAgent;
  // Sent in this order, each "Name: value" without line break. The client adds only
  // Host and, for a body, Content-Length; no Accept, Content-Type, Expect, Cookie or
  // cache lines of its own.
  std::vector<std::string> headerLines;
  HttpVersion version = HttpVersion::Http11;
  RedirectRule redirects = RedirectRule::AnyHost;
  int maxRedirects = 20;
  // Plain-http requests go through this proxy ("host:port"); empty: direct. https is
  // always direct. The environment's proxy settings are never consulted.
  std::string httpProxy;
  // Share the process's name and TLS session caches (downloads); webRequest keeps
  // nothing between calls unless it asks for Caches::Shared.
  bool shareProcessCaches = false;
  // A GET without body reuses an open connection to its host that an earlier exchange
  // of the process left, and leaves its own open for the next one, closed after the
  // idle limit (ExchangeLimits::idleSeconds) and at exit. Every limit holds on a kept
  // connection as on a new one. A kept connection that the server closed meanwhile is
  // given up, and a GET that finds out only when its request gets no answer at all is
  // sent once more on a new connection. Any other request (a POST, a body) opens a
  // connection of its own and closes it: it is never sent twice.
  bool keepConnection = false;
  AcceptEncoding acceptEncoding = AcceptEncoding::Identity;
  ExchangeLimits limits = activeLimits();
};

struct TransferResult final {
  std::string body;
  // The last response's status line and header lines, each ending in "\r\n", then the
  // blank line; empty when no response began. Interim (1xx) answers and redirects that
  // were followed are not part of it; trailers are not either.
  std::string headerBlock;
  int status = 0;
  TransferEnd end = TransferEnd::Failed;
};

// Runs the exchange. cancel may be null; when it fires the transfer ends at once.
TransferResult runTransfer(const TransferRequest& request, CancelToken* cancel = nullptr);

// Closes the idle connections kept for later exchanges now, as the exit does; for a
// process that stops a server of its own to which it may still keep connections.
void closeKeptConnections();

// How many connections to the URL's origin are kept open and idle now, for a caller
// that would otherwise wait for a new one's set-up (a server may have closed one
// meanwhile: it is a count of what is kept, not a promise).
int idleKeptConnections(const std::string& url);

}  // namespace larkbox
