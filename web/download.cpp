#include "web/download.h"

#include "web/transfer.h"

namespace larkbox {
namespace {

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr int kMaxRedirects = 10;

}  // namespace

Bytes downloadBytes(const Text& url, CancelToken* cancel, std::size_t maxBodyBytes) {
  TransferRequest request;
  // The fragment is the browser's business; it is never sent.
  request.url = url.str().substr(0, url.str().find('#'));
  request.userAgent = kUserAgent;
  request.headerLines = {"Accept: */*"};
  request.version = HttpVersion::Http10;
  request.redirects = RedirectRule::AnyHost;
  request.maxRedirects = kMaxRedirects;
  request.shareProcessCaches = true;
  request.limits = withBodyCap(request.limits, maxBodyBytes);
  // The result is not examined: a failed transfer returns what arrived before it failed.
  return Bytes(runTransfer(request, cancel).body);
}

}  // namespace larkbox
