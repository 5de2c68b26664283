// Servers that never stop talking: each sends a fixed beginning and then one block
// over and over, as long as the client takes it, and counts what it wrote. The table
// of the transfer's limits and the memory measure both use them. The same code runs on
// Linux and, built for Windows, under Wine.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/web/test_servers.h"

namespace larkbox::testing {

struct EndlessAnswer final {
  const char* name;
  std::string beginning;
  std::string block;  // repeated until the client has gone
};

// The hostile answers, each endless in its own way.
inline std::vector<EndlessAnswer> endlessAnswers() {
  const std::string body(64 * 1024, 'b');
  return {
      {"endless body without a length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", body},
      {"100 GB announced", "HTTP/1.1 200 OK\r\nContent-Length: 107374182400\r\n\r\n", body},
      {"endless trailers after a chunked body",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-T\r\n\r\n5\r\nhello\r\n0\r\n",
       "X-T: " + std::string(1000, 't') + "\r\n"},
      {"endless header lines", "HTTP/1.1 200 OK\r\n",
       "X-Endless: " + std::string(1000, 'h') + "\r\n"},
      {"endless status line", "HTTP/1.1 200 ", std::string(64 * 1024, 's')},
      {"endless chunk extension", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;",
       std::string(64 * 1024, 'e')},
  };
}

// A server on 127.0.0.1 that gives one endless answer to every request.
class EndlessServer final {
 public:
  explicit EndlessServer(const EndlessAnswer& answer)
      : counters_(std::make_shared<Counters>()),
        server_([answer, counters = counters_](Socket socket, const std::string&) {
          if (sendBytes(socket, answer.beginning)) {
            while (sendBytes(socket, answer.block)) counters->written += answer.block.size();
          }
          counters->answersEnded += 1;
          return RawTestServer::After::Close;
        }) {}

  std::string url(std::string_view path) const { return server_.url(path); }
  // Block bytes written so far, over every connection.
  std::uint64_t written() const { return counters_->written.load(); }
  // How many answers have ended because their client went away.
  int answersEnded() const { return counters_->answersEnded.load(); }

 private:
  struct Counters {
    std::atomic<std::uint64_t> written{0};
    std::atomic<int> answersEnded{0};
  };
  std::shared_ptr<Counters> counters_;
  RawTestServer server_;
};

}  // namespace larkbox::testing
