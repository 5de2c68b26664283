// Kept connections (Caches::Shared, TransferRequest::keepConnection) against servers
// on 127.0.0.1 that keep their connections open and count them: a host asked again
// goes over the connection it already has, the limits hold on it as on a new one, a
// kept connection that the server closed costs a GET one more try and never sends a
// POST twice, and an idle one is closed after its time. Each case runs over https
// (through the TLS front, whose connections to the server follow the client's one to
// one) and, where the client keeps them (libcurl), plain http connections.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// A server that keeps its connections, reached over one scheme.
class KeptServer final {
 public:
  KeptServer(bool https, KeepAliveServer::Plan plan) : server_(std::move(plan)) {
    if (https) front_.emplace(server_.port());
  }
  // False when the TLS front is not there (not run through CTest).
  bool ready() const { return !front_ || front_->ready(); }
  std::string url(const std::string& path) const {
    return front_ ? front_->url(path) : server_.url(path);
  }
  KeepAliveServer& server() { return server_; }

 private:
  KeepAliveServer server_;
  std::optional<testing::TlsFront> front_;
};

struct Scheme final {
  const char* name;
  bool https;
};

// WinINet reuses only https connections through the relay (web/transfer_wininet.cpp).
std::vector<Scheme> keptSchemes() {
#ifdef _WIN32
  return {{"https", true}};
#else
  return {{"http", false}, {"https", true}};
#endif
}

// The connections a kept one costs again after a request that keeps nothing went to its
// server. WinINet's pool, one for the process, hands such a request the idle kept
// connection; the relay refuses it there (it would escape that request's own limits),
// which ends the kept connection, and WinINet sends the request on one of its own.
#ifdef _WIN32
constexpr int kLostToOthers = 1;
#else
constexpr int kLostToOthers = 0;
#endif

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
  const testing::TrustedCaFileGuard trust(LARKBOX_WEB_TEST_CERT);
  for (const Scheme& scheme : keptSchemes()) {
    SCOPED_TRACE(scheme.name);
    KeptServer kept(scheme.https, [](int) { return Step{}; });
    ASSERT_TRUE(kept.ready()) << testing::kNoTlsFront;
    for (int round = 0; round < 3; ++round) {
      const WebResponse response = webRequest(keptGet(kept.url("/first")));
      EXPECT_EQ(response.end, TransferEnd::Complete);
      EXPECT_EQ(response.body.str(), "kept");
    }
    EXPECT_EQ(kept.server().connections(), 1);
    // A request that keeps nothing opens a connection of its own.
    WebRequest alone = keptGet(kept.url("/alone"));
    alone.caches = Caches::PerExchange;
    EXPECT_EQ(webRequest(alone).end, TransferEnd::Complete);
    EXPECT_EQ(kept.server().connections(), 2);
    // And the kept one serves the next.
    EXPECT_EQ(webRequest(keptGet(kept.url("/again"))).end, TransferEnd::Complete);
    EXPECT_EQ(kept.server().connections(), 2 + kLostToOthers);
  }
}

TEST(KeptConnection, AGetIsSentOnceMoreWhenTheKeptConnectionClosesUnanswered) {
  struct Case {
    const char* name;
    Reply third;
    TransferEnd end;
  };
  const testing::TrustedCaFileGuard trust(LARKBOX_WEB_TEST_CERT);
  for (const Scheme& scheme : keptSchemes()) {
    for (const Case& row :
         {Case{"answered on a new connection", Reply::Answer, TransferEnd::Complete},
          Case{"only once", Reply::CloseUnanswered, TransferEnd::Failed}}) {
      SCOPED_TRACE(std::string(scheme.name) + ": " + row.name);
      KeptServer kept(scheme.https, [&](int index) {
        return Step{index == 1 ? Reply::CloseUnanswered : index == 2 ? row.third : Reply::Answer};
      });
      ASSERT_TRUE(kept.ready()) << testing::kNoTlsFront;
      EXPECT_EQ(webRequest(keptGet(kept.url("/one"))).end, TransferEnd::Complete);
      EXPECT_EQ(webRequest(keptGet(kept.url("/two"))).end, row.end);
      EXPECT_EQ(kept.server().requests().size(), 3u);
      EXPECT_EQ(kept.server().connections(), 2);
    }
  }
}

TEST(KeptConnection, APostIsNeverSentOverAKeptConnectionNorSentTwice) {
  const testing::TrustedCaFileGuard trust(LARKBOX_WEB_TEST_CERT);
  for (const Scheme& scheme : keptSchemes()) {
    SCOPED_TRACE(scheme.name);
    KeptServer kept(scheme.https, [](int index) {
      return Step{index == 1 ? Reply::CloseUnanswered : Reply::Answer};
    });
    ASSERT_TRUE(kept.ready()) << testing::kNoTlsFront;
    EXPECT_EQ(webRequest(keptGet(kept.url("/get"))).end, TransferEnd::Complete);
    WebRequest post = keptGet(kept.url("/post"));
    post.method = Method::Post;
    post.postText = Text("a=1");
    EXPECT_NE(webRequest(post).end, TransferEnd::Complete);
    const std::vector<std::string> requests = kept.server().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].rfind("POST /post ", 0), 0u);
    EXPECT_EQ(kept.server().connections(), 2);
    // The kept connection serves the next GET.
    EXPECT_EQ(webRequest(keptGet(kept.url("/get"))).end, TransferEnd::Complete);
    EXPECT_EQ(kept.server().connections(), 2 + kLostToOthers);
  }
}

TEST(KeptConnection, AnIdleConnectionIsClosedAfterItsTime) {
  ExchangeLimits limits;
  limits.idleSeconds = 1;
  const ScopedLimitsForTest shortIdle(limits);
  const testing::TrustedCaFileGuard trust(LARKBOX_WEB_TEST_CERT);
  for (const Scheme& scheme : keptSchemes()) {
    SCOPED_TRACE(scheme.name);
    KeptServer kept(scheme.https, [](int) { return Step{}; });
    ASSERT_TRUE(kept.ready()) << testing::kNoTlsFront;
    EXPECT_EQ(webRequest(keptGet(kept.url("/once"))).end, TransferEnd::Complete);
    EXPECT_EQ(awaitCount([&] { return kept.server().closedByClient(); }, 1), 1);
    EXPECT_EQ(webRequest(keptGet(kept.url("/again"))).end, TransferEnd::Complete);
    EXPECT_EQ(kept.server().connections(), 2);
  }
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
  const testing::TrustedCaFileGuard trust(LARKBOX_WEB_TEST_CERT);
  for (const Scheme& scheme : keptSchemes()) {
    for (const Case& row : {
             Case{"body past the cap", Step{Reply::Answer, keptResponse(tooLong)},
                  TransferEnd::BodyCapped, 1024},
             Case{"header block past the cap",
                  Step{Reply::Answer, keptResponse("", {"X-Long: " + tooLong})},
                  TransferEnd::HeadersCapped, 0},
             Case{"no answer", Step{Reply::Hold, ""}, TransferEnd::TimedOut, 0},
         }) {
      SCOPED_TRACE(std::string(scheme.name) + ": " + row.name);
      KeptServer kept(scheme.https, [&](int index) { return index == 1 ? row.second : Step{}; });
      ASSERT_TRUE(kept.ready()) << testing::kNoTlsFront;
      EXPECT_EQ(webRequest(keptGet(kept.url("/small"))).end, TransferEnd::Complete);
      const WebResponse response = webRequest(keptGet(kept.url("/second")));
      EXPECT_EQ(response.end, row.end);
      EXPECT_EQ(response.body.size(), row.bodyBytes);
      EXPECT_EQ(kept.server().connections(), 1);
      // The connection that broke the limit is not kept: the next request opens another.
      EXPECT_EQ(webRequest(keptGet(kept.url("/third"))).end, TransferEnd::Complete);
      EXPECT_EQ(kept.server().connections(), 2);
    }
  }
}

}  // namespace
}  // namespace larkbox
