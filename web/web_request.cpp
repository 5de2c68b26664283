#include "web/web_request.h"

#include <string>
#include <utility>

#include "web/request_text.h"
#include "web/url_parts.h"

namespace larkbox {

namespace {

// The URL the client is given: scheme, the host and port as our own rules found them,
// and the path in a form a request line can carry.
std::string transferUrl(bool secure, const UrlParts& parts) {
  std::string url = secure ? "https://" : "http://";
  url += parts.host.str();
  url += ':';
  url += std::to_string(parts.port);
  url += requestLinePath(parts.path);
  return url;
}

// Answer values before anything is sent: the request's own.
WebResponse untouched(const WebRequest& request) {
  WebResponse response;
  response.cookies = request.cookies;
  response.headers = request.headers;
  response.returnedLocation = request.returnedLocation;
  response.postBytes = request.postBytes;
  return response;
}

}  // namespace

WebResponse webRequest(const WebRequest& request, CancelToken* cancel) {
  WebResponse response = untouched(request);

  // Session and connection: nothing of the caller's has changed when these fail.
  UrlParts parts = splitUrl(request.url);
  if (parts.host.empty() || parts.port < 0 || parts.port > 65535) return response;
  const bool secure = compareText(textLeft(toLower(request.url), 5), "https") == 0;
  if (parts.port == 0) parts.port = secure ? 443 : 80;  // no port number: the scheme's own

  TransferRequest transfer;
  transfer.url = transferUrl(secure, parts);
  transfer.verb = request.method == Method::Post ? "POST" : "GET";

  transfer.version = HttpVersion::Http11;
  transfer.redirects = request.redirects;
  transfer.maxRedirects = 20;
  transfer.limits = withBodyCap(transfer.limits, request.maxBodyBytes);
  transfer.acceptEncoding = request.acceptEncoding;
  // Only plain http goes through the proxy of an "http=" list; https, and an "http="
  // entry without a server, connect directly.
  if (request.proxy.has_value() && !secure) transfer.httpProxy = request.proxy->str();

  if (request.headerLines == HeaderLines::WithDefaults) {
    transfer.userAgent = userAgentFor(request.headers).str();
    response.headers = requestHeaderText(request.headers, request.url, request.cookies);
    transfer.headerLines = requestHeaderLines(response.headers);
  } else {
    response.headers = withCookieLine(request.headers, request.cookies);
    transfer.headerLines = requestHeaderLines(response.headers);
    transfer.userAgent = takeUserAgentLine(transfer.headerLines);
  }
  transfer.shareProcessCaches = request.caches == Caches::Shared;
  transfer.keepConnection = request.caches == Caches::Shared;

  transfer.sendBody = request.method != Method::Get;
  if (transfer.sendBody) {
    if (response.postBytes.empty()) response.postBytes = textToBytes(request.postText);
    transfer.body = response.postBytes.str();
  }

  TransferResult result;
  // A host text that cannot be a host name fails like a name look-up would: at sending.
  if (isPlainHostName(parts.host)) result = runTransfer(transfer, cancel);

  response.rawHeaders = rawHeadersFromBlock(result.headerBlock);
  response.returnedCookies = Text();
  readResponseHeaders(response.rawHeaders, response.returnedLocation, response.returnedCookies,
                      response.cookies);
  response.body = Bytes(std::move(result.body));
  response.status = result.status;
  response.end = result.end;
  return response;
}

WebTextResponse webRequestText(WebRequest request, CancelToken* cancel) {
  if (!request.proxy.has_value()) request.proxy = Text();
  WebResponse response = webRequest(request, cancel);
  // The text takes the body's buffer over (cut at its first zero byte, as bytesToText
  // cuts), so a large body is not held twice.
  return WebTextResponse{Text(std::move(response.body.str())),
                         std::move(response.cookies),
                         std::move(response.returnedCookies),
                         std::move(response.headers),
                         std::move(response.returnedLocation),
                         std::move(response.postBytes),
                         std::move(response.rawHeaders),
                         response.status,
                         response.end};
}

}  // namespace larkbox
