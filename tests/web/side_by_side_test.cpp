// Exchanges running side by side on several threads, as a look-up runs its requests:
// one token ends them all at once, and against a host that keeps its connections open
// every request arrives once and is answered, whichever connection the client takes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "keep_alive_server.h"
#include "test_servers.h"
#include "web/web_request.h"

namespace larkbox {
namespace {

using testing::RawTestServer;
using testing::Socket;

constexpr int kSideBySide = 4;

WebRequest request(const std::string& url, Caches caches) {
  WebRequest request;
  request.url = Text(url);
  request.caches = caches;
  return request;
}

TEST(SideBySide, OneTokenEndsEveryExchangeAtOnce) {
  std::atomic<int> asked{0};
  RawTestServer server(
      [&](Socket, const std::string&) {
        ++asked;
        return RawTestServer::After::Hold;
      },
      RawTestServer::Connections::EachOnItsOwn);
  CancelToken token;
  std::vector<std::future<WebResponse>> running;
  for (int i = 0; i < kSideBySide; ++i) {
    running.push_back(std::async(std::launch::async, [&, i] {
      const Caches caches = i % 2 == 0 ? Caches::Shared : Caches::PerExchange;
      return webRequest(request(server.url("/hang/" + std::to_string(i)), caches), &token);
    }));
  }
  for (int wait = 0; wait < 500 && asked.load() < kSideBySide; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(asked.load(), kSideBySide);
  token.cancel();
  // Without the token each would wait for the stall limit and end as TimedOut.
  for (auto& exchange : running) EXPECT_EQ(exchange.get().end, TransferEnd::Cancelled);
}

TEST(SideBySide, EveryRequestToAHostThatKeepsItsConnectionsArrivesOnceAndIsAnswered) {
  // Many exchanges starting and ending at once: under Wine a connection that WinINet's
  // pool kept from one exchange can be taken by another running at the same time, and
  // the relays' name look-up threads come and go. No request may be lost, sent twice,
  // or bring the process down.
  constexpr int kInARow = 30;
  testing::KeepAliveServer server([](int) { return testing::KeepAliveServer::Step{}; });
  std::vector<std::future<int>> threads;
  for (int t = 0; t < kSideBySide; ++t) {
    threads.push_back(std::async(std::launch::async, [&, t] {
      int answered = 0;
      for (int i = 0; i < kInARow; ++i) {
        WebRequest asked =
            request(server.url("/side"), t % 2 == 0 ? Caches::Shared : Caches::PerExchange);
        if (t == kSideBySide - 1) {
          asked.method = Method::Post;
          asked.postText = Text("n=" + std::to_string(i));
        }
        const WebResponse response = webRequest(asked);
        answered += response.end == TransferEnd::Complete && response.body.str() == "kept";
      }
      return answered;
    }));
  }
  for (auto& thread : threads) EXPECT_EQ(thread.get(), kInARow);
  EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(kSideBySide * kInARow));
}

}  // namespace
}  // namespace larkbox
