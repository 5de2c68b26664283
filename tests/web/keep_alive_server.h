// A test server on 127.0.0.1 that keeps its connections open between requests, as the
// official API does, and counts them: for the tests of kept connections. Each request,
// numbered across all connections in the order they arrive, gets what the test's plan
// says: an answer that leaves the connection open, the connection closed without an
// answer, or silence.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/web/raw_test_server.h"

namespace larkbox::testing {

// A whole HTTP/1.1 response that leaves the connection open.
inline std::string keptResponse(const std::string& body,
                                const std::vector<std::string>& headerLines = {}) {
  std::string response = "HTTP/1.1 200 OK\r\n";
  for (const std::string& line : headerLines) response += line + "\r\n";
  return response + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class KeepAliveServer final {
 public:
  enum class Reply { Answer, CloseUnanswered, Hold };
  struct Step final {
    Reply reply = Reply::Answer;
    std::string response = keptResponse("kept");
  };
  // The step for the request numbered index (from 0).
  using Plan = std::function<Step(int index)>;

  explicit KeepAliveServer(Plan plan)
      : plan_(std::move(plan)),
        server_([this](Socket socket, const std::string& first) { return serve(socket, first); },
                RawTestServer::Connections::EachOnItsOwn) {}

  std::string url(const std::string& path) const { return server_.url(path); }
  int port() const { return server_.port(); }
  // Connections that brought a request.
  int connections() const { return connections_.load(); }
  // Connections the client closed while the server waited for its next request.
  int closedByClient() const { return closedByClient_.load(); }
  std::vector<std::string> requests() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return requests_;
  }

 private:
  RawTestServer::After serve(Socket socket, const std::string& first) {
    if (first.empty()) return RawTestServer::After::Close;
    ++connections_;
    std::string request = first;
    for (;;) {
      int index = 0;
      {
        const std::lock_guard<std::mutex> guard(lock_);
        index = static_cast<int>(requests_.size());
        requests_.push_back(request);
      }
      const Step step = plan_(index);
      if (step.reply == Reply::Hold) return RawTestServer::After::Hold;
      if (step.reply == Reply::CloseUnanswered) return RawTestServer::After::Close;
      if (!sendBytes(socket, step.response)) return RawTestServer::After::Close;
      request = nextRequest(socket);
      if (request.empty()) return RawTestServer::After::Close;
    }
  }

  // The next request on the connection; empty once the client has closed it or the
  // server stops.
  std::string nextRequest(Socket socket) {
    bool closed = false;
    std::string request = readHttpRequest(socket, 0, never_, &closed);
    if (closed && request.empty()) ++closedByClient_;
    return closed ? std::string() : request;
  }

  Plan plan_;
  std::atomic<int> connections_{0};
  std::atomic<int> closedByClient_{0};
  const std::atomic<bool> never_{false};  // the server's own stop closes the connections
  mutable std::mutex lock_;
  std::vector<std::string> requests_;
  RawTestServer server_;  // last: its threads stop before the rest goes
};

}  // namespace larkbox::testing
