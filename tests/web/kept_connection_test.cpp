// Kept connections (Caches::Shared, TransferRequest::keepConnection) against servers
// on 127.0.0.1 that keep their connections open and count them: a host asked again
// goes over the connection it already has, the limits hold on it as on a new one, a
// kept connection that the server closed costs a GET one more try and never sends a
// POST twice, and an idle one is closed after its time.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "keep_alive_server.h"
#include "test_servers.h"
#include "web/exchange_limits.h"
#include "web/web_request.h"

namespace larkbox {
namespace {

using testing::KeepAliveServer;
using testing::keptResponse;
using Reply = KeepAliveServer::Reply;
using Step = KeepAliveServer::Step;

WebRequest keptGet(const std::string& url) {
  WebRequest request;
  request.url = Text(url);
  request.caches = Caches::Shared;
  return request;
}

ExchangeLimits shortLimits() {
  ExchangeLimits limits;
  limits.connectSeconds = 1;
  limits.stallSeconds = 1;
  limits.deadlineSeconds = 3;
  limits.maxBodyBytes = 1024;
  limits.maxHeaderBytes = 4096;
  return limits;
}

// Waits up to ten seconds for a count to reach a value the client's own timing decides.
template <typename Count>
int awaitCount(Count count, int wanted) {
  for (int wait = 0; wait < 500 && count() < wanted; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return count();
}

TEST(KeptConnection, ASecondRequestToTheHostGoesOverTheSameConnection) {
  KeepAliveServer server([](int) { return Step{}; });
  const testing::TlsFront front(server.port());
  ASSERT_TRUE(front.ready()) << testing::kNoTlsFront;
  const testing::TrustedCaFileGuard trust(LARKBOX_WEB_TEST_CERT);
  for (const std::string& url : {server.url("/first"), front.url("/first")}) {
    SCOPED_TRACE(url);
    const int before = server.connections();
    for (int round = 0; round < 3; ++round) {
      const WebResponse response = webRequest(keptGet(url));
      EXPECT_EQ(response.end, TransferEnd::Complete);
      EXPECT_EQ(response.body.str(), "kept");
    }
    EXPECT_EQ(server.connections() - before, 1);
  }
  // A request that keeps nothing opens a connection of its own.
  WebRequest alone = keptGet(server.url("/alone"));
  alone.caches = Caches::PerExchange;
  EXPECT_EQ(webRequest(alone).end, TransferEnd::Complete);
  EXPECT_EQ(server.connections(), 3);
}

TEST(KeptConnection, AGetIsSentOnceMoreWhenTheKeptConnectionClosesUnanswered) {
  struct Case {
    const char* name;
    Reply third;
    TransferEnd end;
  };
  for (const Case& row :
       {Case{"answered on a new connection", Reply::Answer, TransferEnd::Complete},
        Case{"only once", Reply::CloseUnanswered, TransferEnd::Failed}}) {
    SCOPED_TRACE(row.name);
    KeepAliveServer server([&](int index) {
      return Step{index == 1 ? Reply::CloseUnanswered : index == 2 ? row.third : Reply::Answer};
    });
    EXPECT_EQ(webRequest(keptGet(server.url("/one"))).end, TransferEnd::Complete);
    EXPECT_EQ(webRequest(keptGet(server.url("/two"))).end, row.end);
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.connections(), 2);
  }
}

TEST(KeptConnection, APostIsNeverSentOverAKeptConnectionNorSentTwice) {
  KeepAliveServer server(
      [](int index) { return Step{index == 1 ? Reply::CloseUnanswered : Reply::Answer}; });
  EXPECT_EQ(webRequest(keptGet(server.url("/get"))).end, TransferEnd::Complete);
  WebRequest post = keptGet(server.url("/post"));
  post.method = Method::Post;
  post.postText = Text("a=1");
  EXPECT_NE(webRequest(post).end, TransferEnd::Complete);
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[1].rfind("POST /post ", 0), 0u);
  EXPECT_EQ(server.connections(), 2);
  // The kept connection is still there for the next GET.
  EXPECT_EQ(webRequest(keptGet(server.url("/get"))).end, TransferEnd::Complete);
  EXPECT_EQ(server.connections(), 2);
}

TEST(KeptConnection, AnIdleConnectionIsClosedAfterItsTime) {
  ExchangeLimits limits;
  limits.idleSeconds = 1;
  const ScopedLimitsForTest shortIdle(limits);
  KeepAliveServer server([](int) { return Step{}; });
  EXPECT_EQ(webRequest(keptGet(server.url("/once"))).end, TransferEnd::Complete);
  EXPECT_EQ(awaitCount([&] { return server.closedByClient(); }, 1), 1);
  EXPECT_EQ(webRequest(keptGet(server.url("/again"))).end, TransferEnd::Complete);
  EXPECT_EQ(server.connections(), 2);
}

TEST(KeptConnection, TheLimitsHoldOnAKeptConnection) {
  const ScopedLimitsForTest limits(shortLimits());
  const std::string tooLong(4096, 'x');
  struct Case {
    const char* name;
    Step second;
    TransferEnd end;
    std::size_t bodyBytes;
  };
  for (const Case& row : {
           Case{"body past the cap", Step{Reply::Answer, keptResponse(tooLong)},
                TransferEnd::BodyCapped, 1024},
           Case{"header block past the cap",
                Step{Reply::Answer, keptResponse("", {"X-Long: " + tooLong})},
                TransferEnd::HeadersCapped, 0},
           Case{"no answer", Step{Reply::Hold, ""}, TransferEnd::TimedOut, 0},
       }) {
    SCOPED_TRACE(row.name);
    KeepAliveServer server([&](int index) { return index == 1 ? row.second : Step{}; });
    EXPECT_EQ(webRequest(keptGet(server.url("/small"))).end, TransferEnd::Complete);
    const WebResponse response = webRequest(keptGet(server.url("/second")));
    EXPECT_EQ(response.end, row.end);
    EXPECT_EQ(response.body.size(), row.bodyBytes);
    EXPECT_EQ(server.connections(), 1);
    // The connection that broke the limit is not kept: the next request opens another.
    EXPECT_EQ(webRequest(keptGet(server.url("/third"))).end, TransferEnd::Complete);
    EXPECT_EQ(server.connections(), 2);
  }
}

}  // namespace
}  // namespace larkbox
