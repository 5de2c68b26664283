// Plain downloads for the avatar pictures: GET a URL and hand back whatever body
// arrived, whatever its status.
#pragma once

#include <string>

#include "text/text.h"

namespace larkbox {

// Fetches url with GET and returns the body of the response, whatever its status
// code: an error page's body comes back like any other. The URL is cut at its first
// "#". A read that fails half-way returns the bytes that arrived until then; empty
// bytes mean that nothing arrived (no such host, connection refused, a URL the
// client cannot parse, a TLS certificate that is not trusted, a time-out before
// the first byte).
//
// The request: one client handle for the whole process, user agent
// "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)", a direct connection (no
// proxy, the environment's proxy variables ignored), HTTP/1.0, the header
// "Accept: */*", no cookies, no cache, redirects between http and https followed,
// and the same connect and stall time-outs as webRequest.
//
// HTTPS trusts caFile when it is not empty, else the CA bundle set with
// setTrustedCaFile, else the system's trust store.
Bytes downloadBytes(const Text& url, const std::string& caFile = {});

}  // namespace larkbox
