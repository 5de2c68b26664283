// What the Windows transfer's loopback relay passes on of the client's bytes: the
// tunnel's CONNECT answered and kept back, absolute request lines turned into paths,
// bodies and everything else passed as they are, in whatever pieces the bytes arrive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/relay_client_stream.h"

namespace larkbox {
namespace {

// Drives RelayClientStream directly with byte strings, without sockets, and checks what comes out
// for each side. feed() cuts a client's bytes into pieces, hands them in order to one fresh stream
// and joins the steps' outputs into a Passed. The table test compares that sum with the expected
// text at several piece sizes, so a result that depends on where the bytes were cut fails. The
// last test calls take() itself, because it looks at the stream's state between two pieces.
struct Passed {
  std::string toServer;
  std::string toClient;
  bool failed = false;
};

// The bytes fed whole, and again in pieces of `piece` bytes.
Passed feed(RelayMode mode, const std::string& bytes, std::size_t piece) {
  RelayClientStream stream(mode);
  Passed passed;
  // piece must not be zero, or the loop would never advance. substr shortens the last piece: 10
  // bytes in pieces of 7 go in as 7 and 3.
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const RelayClientStream::Step step = stream.take(std::string_view(bytes).substr(at, piece));
    passed.toServer += step.toServer;
    passed.toClient += step.toClient;
    // One failed step marks the whole run, even if later steps succeed.
    passed.failed = passed.failed || step.failed;
  }
  return passed;
}

TEST(RelayClientStream, PassesWhatEachModeMeans) {
  // The length 5 keeps the final zero byte; without it the string would end after four.
  const std::string tls = std::string("\x16\x03\x01\x02\x00", 5) + "client hello";
  struct Row {
    const char* name;
    RelayMode mode;
    std::string bytes;
    std::string toServer;
    std::string toClient;
    bool failed;
  };
  // In the tunnel row the TLS bytes directly follow the blank line, so when fed whole, a single
  // take() must answer the CONNECT and also forward the rest.
  const std::vector<Row> rows = {
      {"tunnel: the CONNECT head, key and all, stays here", RelayMode::Tunnel,
       "CONNECT api.example:443 HTTP/1.1\r\nHost: api.example:443\r\n"
       "Authorization: Bearer secret\r\n\r\n" +
           tls,
       tls, RelayClientStream::kTunnelReply, false},
      {"tunnel: anything but CONNECT", RelayMode::Tunnel,
       "GET http://api.example/ HTTP/1.1\r\n\r\n", "", "", true},
      {"to the origin: the URL becomes its path", RelayMode::ToOrigin,
       "GET http://h.example:8080/p/q?x=1&y=http://z HTTP/1.1\r\nHost: h.example:8080\r\n\r\n",
       "GET /p/q?x=1&y=http://z HTTP/1.1\r\nHost: h.example:8080\r\n\r\n", "", false},
      {"to the origin: no path, a query only", RelayMode::ToOrigin,
       "GET HTTP://h HTTP/1.1\r\n\r\nGET http://h?q HTTP/1.1\r\n\r\n",
       "GET / HTTP/1.1\r\n\r\nGET /?q HTTP/1.1\r\n\r\n", "", false},
      {"to the origin: a body that looks like a request passes as it is", RelayMode::ToOrigin,
       "POST http://h/form HTTP/1.1\r\nHost: h\r\ncontent-length: 30\r\n\r\n"
       "GET http://evil/ HTTP/1.1\r\n\r\n\r\n"
       "GET http://h/next HTTP/1.0\r\n\r\n",
       "POST /form HTTP/1.1\r\nHost: h\r\ncontent-length: 30\r\n\r\n"
       "GET http://evil/ HTTP/1.1\r\n\r\n\r\n"
       "GET /next HTTP/1.0\r\n\r\n",
       "", false},
      {"to the origin: a length that is not a number", RelayMode::ToOrigin,
       "POST http://h/ HTTP/1.1\r\nContent-Length: 5x\r\n\r\nhello", "", "", true},
      {"to the origin: a head longer than any of ours", RelayMode::ToOrigin,
       "GET http://h/ HTTP/1.1\r\nX: " + std::string(RelayClientStream::kMaxHeadBytes, 'x'), "", "",
       true},
      {"through the caller's proxy: as it is", RelayMode::ToProxy,
       "GET http://h/p HTTP/1.1\r\nHost: h\r\n\r\n", "GET http://h/p HTTP/1.1\r\nHost: h\r\n\r\n",
       "", false},
  };
  for (const Row& row : rows) {
    // Single bytes split every line break; sevens cut "CONNECT " just before its space.
    for (const std::size_t piece : {row.bytes.size(), std::size_t{1}, std::size_t{7}}) {
      SCOPED_TRACE(std::string(row.name) + ", pieces of " + std::to_string(piece));
      const Passed passed = feed(row.mode, row.bytes, piece);
      EXPECT_EQ(passed.failed, row.failed);
      // After a failure toServer is not compared, but toClient still must be empty.
      if (!row.failed) {
        EXPECT_EQ(passed.toServer, row.toServer);
      }
      EXPECT_EQ(passed.toClient, row.toClient);
    }
  }
}

TEST(RelayClientStream, TheTunnelOpensWithItsAnswer) {
  RelayClientStream stream(RelayMode::Tunnel);
  EXPECT_FALSE(stream.tunnelOpen());
  stream.take("CONNECT h:443 HTTP/1.1\r\n");
  EXPECT_FALSE(stream.tunnelOpen());
  // This line break completes the blank line that ends the head, so the reply comes now and not
  // earlier.
  EXPECT_EQ(stream.take("\r\n").toClient, RelayClientStream::kTunnelReply);
  EXPECT_TRUE(stream.tunnelOpen());
  // Once open, even bytes that look like another CONNECT pass unchanged.
  EXPECT_EQ(stream.take("CONNECT again").toServer, "CONNECT again");
}

}  // namespace
}  // namespace larkbox
