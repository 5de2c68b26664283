// What the loopback relay of the Windows transfer makes of the bytes the HTTP client
// sends it (docs/notes/web.md, "Why a relay, and not WinHTTP"). The client speaks to
// the relay as to a proxy; the relay owns the connection to the server and passes the
// bytes on, in one of three ways per hop:
//   - Tunnel (https): the first request is the client's "CONNECT host:port", which the
//     relay answers itself ("200 Connection established") and never passes on; every
//     byte after it is the TLS stream, passed on as it stands. The target named in the
//     CONNECT line is not looked at: the relay connects where the transfer says.
//   - ToOrigin (plain http, no proxy): each request's line names the absolute URL, as
//     a client writes it for a proxy ("GET http://host:port/path HTTP/1.1"); it is
//     rewritten to the path alone ("GET /path HTTP/1.1"), as the client sends it to a
//     server directly. Header lines and body pass as they are.
//   - ToProxy (plain http through the caller's proxy): everything passes as it is.
// Kept apart from the sockets so that each rule can be tested and fuzzed without them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace larkbox {

enum class RelayMode { Tunnel, ToOrigin, ToProxy };

class RelayClientStream final {
 public:
  // The longest request head (request line and header lines) taken; a longer one is not
  // our client's, and ends the relay.
  static constexpr std::size_t kMaxHeadBytes = 256 * 1024;
  static constexpr char kTunnelReply[] = "HTTP/1.1 200 Connection established\r\n\r\n";

  explicit RelayClientStream(RelayMode mode) : mode_(mode), passing_(mode == RelayMode::ToProxy) {}

  // What one read from the client gives.
  struct Step final {
    std::string toServer;  // to pass on now
    std::string toClient;  // the relay's own answer (the tunnel's reply)
    bool failed = false;   // not a request this relay serves: end the relay
  };

  // Takes bytes as they arrive from the client, in any pieces.
  Step take(std::string_view bytes);

  // Whether the tunnel is open: the CONNECT line has been answered (Tunnel only).
  bool tunnelOpen() const { return mode_ == RelayMode::Tunnel && passing_; }

 private:
  Step takeHeads(std::string_view bytes);
  // One complete head, rewritten as the mode wants it; false when it is not a request
  // this relay serves.
  bool serveHead(std::string_view head, Step& step);

  RelayMode mode_;
  // Every byte from now on passes as it is (ToProxy, an open tunnel).
  bool passing_;
  // Bytes of the current request's head so far (ToOrigin, Tunnel before it opens).
  std::string head_;
  // Body bytes of the current request still to pass before the next head (ToOrigin).
  std::size_t bodyLeft_ = 0;
  bool failed_ = false;
};

// The request line with an absolute-form target ("GET http://host:port/p?q HTTP/1.1")
// turned into origin form ("GET /p?q HTTP/1.1"; "/" when the URL has no path); a line
// whose target is not an absolute http URL comes back as it is.
std::string originFormRequestLine(std::string_view line);

}  // namespace larkbox
