// Fuzzes the text rules of the web layer: URL parts, the cookie merge, the request
// header text, the handling of a response header block, and what the Windows
// transfer's relay passes on of a client's bytes. On small cookie lists the merge is
// also compared with its step-by-step reference.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/web/cookie_merge_reference.h"
#include "web/cookies.h"
#include "web/relay_client_stream.h"
#include "web/request_text.h"
#include "web/url_parts.h"
#if !defined(_WIN32)
#include "web/curl_header_block.h"
#endif

using namespace larkbox;

namespace {

// The reference rescans its list for every old entry; beyond this many entries it
// would cost more than the rest of the input together.
constexpr std::ptrdiff_t kReferenceEntryLimit = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Text whole(input);

  for (const HostLabels labels : {HostLabels::All, HostLabels::LastTwo}) {
    for (const HostPort port : {HostPort::Drop, HostPort::Keep}) urlHost(whole, labels, port);
  }
  urlPort(whole);
  const Text path = urlPath(whole);
  requestLinePath(path);
  isPlainHostName(urlHost(whole));

  // First line: old cookies; the rest: new cookies.
  const size_t cut = input.find('\n');
  Text cookies(input.substr(0, cut));
  Text newCookies(cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1));
  Text referenceCookies = cookies;
  Text referenceNewCookies = newCookies;
  const Text merged = mergeCookies(cookies, newCookies);
  if (!(merged == cookies)) __builtin_trap();
  if (std::count(input.begin(), input.end(), ';') <= kReferenceEntryLimit) {
    reference::mergeCookiesByRescan(referenceCookies, referenceNewCookies);
    if (!(referenceCookies == cookies) || !(referenceNewCookies == newCookies)) __builtin_trap();
  }

  const Text headerText = requestHeaderText(whole, whole, cookies);
  userAgentFor(whole);
  for (const std::string& line : requestHeaderLines(headerText)) {
    if (line.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  }

  // The input as a response arriving line by line (the curl backend's collecting).
  std::string collected(input);
#if !defined(_WIN32)
  HeaderBlock block;
  size_t start = 0;
  while (start < input.size()) {
    size_t end = input.find('\n', start);
    end = end == std::string_view::npos ? input.size() : end + 1;
    block.addLine(input.substr(start, end - start));
    start = end;
  }
  collected = block.block();
#endif
  const Text raw = rawHeadersFromBlock(collected);
  if (raw.length() > kRawHeaderRoom) __builtin_trap();

  Text location;
  Text returnedCookies;
  Text jar = merged;
  readResponseHeaders(raw, location, returnedCookies, jar);
  readResponseHeaders(whole, location, returnedCookies, jar);

  // The input as a client's bytes to the relay: through the caller's proxy they pass as
  // they are; to an origin, request lines only get shorter; a tunnel never passes on
  // the CONNECT head it answers.
  for (const RelayMode mode : {RelayMode::Tunnel, RelayMode::ToOrigin, RelayMode::ToProxy}) {
    RelayClientStream stream(mode);
    const RelayClientStream::Step step = stream.take(input);
    if (mode == RelayMode::ToProxy && step.toServer != input) __builtin_trap();
    if (step.toServer.size() > input.size()) __builtin_trap();
    if (!step.toClient.empty() &&
        (mode != RelayMode::Tunnel || step.toServer.size() >= input.size())) {
      __builtin_trap();
    }
  }
  return 0;
}
