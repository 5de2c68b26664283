/*
 * Turns the client's bytes, in whatever pieces they arrive, into bytes for the server and replies
 * for the client. Bytes gather in `head_` until a blank line completes a head; `serveHead` then
 * answers or rewrites it and sets what follows: a counted body, or everything unchanged. State
 * carries over between calls, so pieces must be given in the order they arrived.
 */
#include "web/relay_client_stream.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "text/ascii.h"

namespace larkbox {
namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

// The value of a request head's Content-Length line; 0 without one; nothing when it is
// not a plain decimal number (a head our client never writes).
std::optional<std::size_t> contentLength(std::string_view head) {
  constexpr std::string_view kName = "\r\ncontent-length:";
  // The search starts at the first line break, so the request line itself is never taken for a
  // header.
  for (std::size_t at = head.find("\r\n"); at != std::string_view::npos;
       at = head.find("\r\n", at + 2)) {
    if (!startsWithIgnoringAsciiCase(head.substr(at), kName)) continue;
    std::string_view value = head.substr(at + kName.size());
    value = value.substr(0, value.find("\r\n"));
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    std::size_t length = 0;
    const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // An empty value, a sign, trailing text ("5, 5") or a number too large for size_t all end
    // here; a wrong length would lose the start of the next head.
    if (value.empty() || error != std::errc() || rest != value.data() + value.size()) {
      return std::nullopt;
    }
    return length;
  }
  return std::size_t{0};
}

}  // namespace

std::string originFormRequestLine(std::string_view line) {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return std::string(line);
  const std::string_view target = line.substr(space + 1);
  constexpr std::string_view kScheme = "http://";
  if (!startsWithIgnoringAsciiCase(target, kScheme)) return std::string(line);
  // The authority ends at the first "/", "?" or blank after the scheme.
  const std::size_t end = target.find_first_of("/? ", kScheme.size());
  std::string_view rest = end == std::string_view::npos ? std::string_view() : target.substr(end);
  std::string result(line.substr(0, space + 1));
  if (rest.empty() || rest.front() != '/') result += '/';
  result += rest;
  return result;
}

RelayClientStream::Step RelayClientStream::take(std::string_view bytes) {
  // A failure is final: later pieces are dropped, since the position in the stream is no longer
  // known.
  if (failed_) {
    Step step;
    step.failed = true;
    return step;
  }
  if (passing_) return Step{std::string(bytes), {}, false};
  Step step = takeHeads(bytes);
  failed_ = step.failed;
  return step;
}

RelayClientStream::Step RelayClientStream::takeHeads(std::string_view bytes) {
  Step step;
  std::string input(bytes);
  std::string_view rest = input;
  while (!rest.empty()) {
    if (passing_) {
      step.toServer.append(rest);
      break;
    }
    if (bodyLeft_ > 0) {
      // With 10 body bytes left and 14 at hand, 10 pass and the other 4 begin the next head.
      const std::size_t body = std::min(bodyLeft_, rest.size());
      step.toServer.append(rest.substr(0, body));
      bodyLeft_ -= body;
      rest.remove_prefix(body);
      continue;
    }
    // The head's end may straddle two pieces: search from just before the new bytes.
    const std::size_t from =
        head_.size() < kHeadEnd.size() ? 0 : head_.size() - kHeadEnd.size() + 1;
    head_.append(rest);
    const std::size_t end = head_.find(kHeadEnd, from);
    if (end == std::string::npos) {
      step.failed = head_.size() > kMaxHeadBytes;
      break;
    }
    const std::size_t headBytes = end + kHeadEnd.size();
    if (headBytes > kMaxHeadBytes ||
        !serveHead(std::string_view(head_).substr(0, headBytes), step)) {
      step.failed = true;
      break;
    }
    // What follows the head: its body, the next request, or the tunnel's first bytes.
    input = head_.substr(headBytes);
    // `rest` must be pointed at the new `input`, as the assignment ended the old view; `input` is
    // a copy, so clearing `head_` leaves it intact.
    rest = input;
    head_.clear();
  }
  return step;
}

bool RelayClientStream::serveHead(std::string_view head, Step& step) {
  const std::size_t lineEnd = head.find("\r\n");
  const std::string_view line = head.substr(0, lineEnd);
  if (mode_ == RelayMode::Tunnel) {
    if (!startsWithIgnoringAsciiCase(line, "CONNECT ")) return false;
    step.toClient += kTunnelReply;
    // Bytes after the CONNECT head in the same piece already pass unchanged.
    passing_ = true;
    return true;
  }
  const std::optional<std::size_t> length = contentLength(head);
  if (!length) return false;
  step.toServer += originFormRequestLine(line);
  // The remainder begins with the request line's own line break, so none is added.
  step.toServer.append(head.substr(lineEnd));
  bodyLeft_ = *length;
  return true;
}

}  // namespace larkbox
