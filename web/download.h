// Plain downloads, for the avatar pictures: GET a URL and hand back whatever body
// arrived, whatever its status.
#pragma once

#include <cstddef>

#include "text/text.h"
#include "web/cancel_token.h"

namespace larkbox {

// Fetches url with GET and returns the body of the response, whatever its status code:
// an error page's body comes back like any other. The URL is cut at its first "#". A
// read that fails half-way (the peer closes, a limit of web/exchange_limits.h strikes,
// the token fires) returns the bytes that arrived until then; empty bytes mean that
// nothing arrived (no such host, connection refused, a URL that is not an absolute
// http or https URL, a TLS certificate that is not trusted, a time-out before the first
// byte).
//
// The request: user agent "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)", a
// direct connection (no proxy, the environment's proxy settings ignored), HTTP/1.0,
// the header "Accept: */*", no cookies, no cache, the connection closed afterwards;
// name and TLS session caches shared across the process. Redirects are followed (at
// most 10, http and https only; a download that starts on https never moves down to
// plain http). HTTPS trusts the process's setting (web/tls_trust.h). maxBodyBytes lowers
// the body limit for a caller that knows how large the picture can be (withBodyCap);
// 0 keeps the exchange's own.
Bytes downloadBytes(const Text& url, CancelToken* cancel = nullptr, std::size_t maxBodyBytes = 0);

}  // namespace larkbox
