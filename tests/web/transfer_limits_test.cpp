// What a hostile or broken server can do to one exchange, against raw servers on
// 127.0.0.1: every case ends with the capped or failed-read result, never with memory
// or time that the server decides. Limits are shortened through ScopedLimitsForTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "hostile_servers.h"
#include "test_servers.h"
#include "web/download.h"
#include "web/exchange_limits.h"
#include "web/transfer.h"
#include "web/web_request.h"

namespace larkbox {
namespace {

using testing::byPath;
using testing::httpResponse;
using testing::RawTestServer;
using testing::respond;
using testing::Socket;
using After = RawTestServer::After;

// Writes bytes; false once the client has gone.
bool offer(Socket socket, const std::string& bytes) { return testing::sendBytes(socket, bytes); }

void pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ExchangeLimits shortLimits() {
  ExchangeLimits limits;
  limits.connectSeconds = 1;
  limits.stallSeconds = 1;
  limits.deadlineSeconds = 2;
  limits.maxBodyBytes = 1024 * 1024;
  limits.maxHeaderBytes = 64 * 1024;
  return limits;
}

TransferRequest get(const std::string& url) {
  TransferRequest request;
  request.url = url;
  request.limits = shortLimits();
  return request;
}

// How each endless answer ends. Where the two clients differ:
//   - trailers: curl reads them after a chunked body and the header limit ends them;
//     WinINet stops at the last chunk and never reads them, so the body is complete;
//   - an endless status line: both refuse a line that long and fail (curl past its own
//     100 KB cap);
//   - an endless chunk extension: curl skips it as it comes, and only the deadline
//     ends the exchange; WinINet refuses a chunk line that long and fails, unless the
//     relay's allowance for the body is spent first (on a busy machine), which caps it.
struct Ending {
  std::vector<TransferEnd> ends;  // any of them
  std::function<bool(const std::string&)> bodyIsRight;
};

Ending endingOf(const std::string& name) {
  const auto empty = [](const std::string& body) { return body.empty(); };
  const auto cut = [](const std::string& body) { return body == std::string(1024 * 1024, 'b'); };
  const auto hello = [](const std::string& body) { return body == "hello"; };
#if defined(_WIN32)
  const TransferEnd trailers = TransferEnd::Complete;
  const std::vector<TransferEnd> chunkExtension = {TransferEnd::Failed, TransferEnd::BodyCapped};
#else
  const TransferEnd trailers = TransferEnd::HeadersCapped;
  const std::vector<TransferEnd> chunkExtension = {TransferEnd::TimedOut};
#endif
  if (name == "endless body without a length" || name == "100 GB announced") {
    return {{TransferEnd::BodyCapped}, cut};
  }
  if (name == "endless trailers after a chunked body") return {{trailers}, hello};
  if (name == "endless header lines") return {{TransferEnd::HeadersCapped}, empty};
  if (name == "endless status line") return {{TransferEnd::Failed}, empty};
  return {chunkExtension, empty};
}

TEST(TransferLimits, HostileServersEndWithTheCappedOrFailedReadResult) {
  for (const testing::EndlessAnswer& answer : testing::endlessAnswers()) {
    SCOPED_TRACE(answer.name);
    testing::EndlessServer server(answer);
    const TransferResult result = runTransfer(get(server.url("/hostile")));
    const Ending ending = endingOf(answer.name);
    EXPECT_NE(std::find(ending.ends.begin(), ending.ends.end(), result.end), ending.ends.end())
        << "ended as " << static_cast<int>(result.end);
    EXPECT_TRUE(ending.bodyIsRight(result.body)) << result.body.size() << " bytes";
  }
  struct Row {
    const char* name;
    RawTestServer::Answer answer;
    TransferEnd end;
    std::function<bool(const std::string&)> bodyIsRight;
  };
  const std::vector<Row> rows = {
      {"one header line every few tenths of a second",
       [](Socket fd, const std::string&) {
         if (!offer(fd, "HTTP/1.1 200 OK\r\n")) return After::Close;
         for (int line = 0; line < 200 && offer(fd, "X-Slow: 1\r\n"); ++line) pause(300);
         return After::Close;
       },
       TransferEnd::TimedOut, [](const std::string& body) { return body.empty(); }},
      {"body trickling below the deadline's pace",
       [](Socket fd, const std::string&) {
         if (!offer(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n")) return After::Close;
         for (int byte = 0; byte < 1000 && offer(fd, "x"); ++byte) pause(300);
         return After::Close;
       },
       TransferEnd::TimedOut,
       [](const std::string& body) {
         return !body.empty() && body.size() < 1000 && body == std::string(body.size(), 'x');
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RawTestServer server(row.answer);
    const TransferResult result = runTransfer(get(server.url("/hostile")));
    EXPECT_EQ(result.end, row.end);
    EXPECT_TRUE(row.bodyIsRight(result.body)) << result.body.size() << " bytes";
  }
}

// When the call has returned, its connection is gone: the server's next writes fail, and
// nothing reads on in the background (what the socket buffers held is all it got
// rid of). The exchange runs with the program's own limits.
TEST(TransferLimits, NothingIsReadAfterTheCallReturns) {
  constexpr std::uint64_t kSocketBuffers = 16 * 1024 * 1024;
  for (const testing::EndlessAnswer& answer : testing::endlessAnswers()) {
    SCOPED_TRACE(answer.name);
    testing::EndlessServer server(answer);
    TransferRequest request;
    request.url = server.url("/hostile");
    CancelToken token;
    // The endless chunk extension would hold curl until the deadline: half a second is
    // enough to see that nothing goes on once the call has returned.
    auto running = std::async(std::launch::async, [&] { return runTransfer(request, &token); });
    if (running.wait_for(std::chrono::milliseconds(500)) == std::future_status::timeout)
      token.cancel();
    running.get();
    const std::uint64_t atReturn = server.written();
    for (int wait = 0; wait < 100 && server.answersEnded() == 0; ++wait) pause(20);
    EXPECT_EQ(server.answersEnded(), 1) << "the server is still writing";
    EXPECT_LE(server.written() - atReturn, kSocketBuffers);
  }
}

TEST(TransferLimits, WebRequestAndDownloadsKeepWhatArrivedUpToTheCap) {
  const ScopedLimitsForTest limits(shortLimits());
  const std::string block(64 * 1024, 'e');
  const auto endless = [&](Socket fd, const std::string&) {
    if (offer(fd, "HTTP/1.1 200 OK\r\n\r\n")) {
      while (offer(fd, block)) {
      }
    }
    return After::Close;
  };
  {
    RawTestServer server(endless);
    WebRequest request;
    request.url = Text(server.url("/endless"));
    const WebResponse response = webRequest(request);
    EXPECT_EQ(response.body.size(), 1024 * 1024);
    EXPECT_EQ(response.rawHeaders.str(), "HTTP/1.1 200 OK\r\n\r\n");
  }
  {
    RawTestServer server(endless);
    EXPECT_EQ(downloadBytes(Text(server.url("/endless"))).size(), 1024 * 1024);
  }
}

TEST(TransferLimits, CancellingEndsAHangingExchangeAtOnce) {
  // The default limits would hold this exchange for the whole stall limit.
  std::promise<void> asked;
  std::atomic<int> connections{0};
  RawTestServer server([&](Socket, const std::string&) {
    if (connections++ == 0) asked.set_value();
    return After::Hold;
  });
  CancelToken token;
  auto running = std::async(std::launch::async, [&] {
    WebRequest request;
    request.url = Text(server.url("/hang"));
    return webRequestText(request, &token);
  });
  asked.get_future().wait();
  token.cancel();
  const WebTextResponse response = running.get();
  EXPECT_TRUE(response.body.empty());

  // A token that fired before the exchange started ends it before it waits.
  EXPECT_EQ(runTransfer(get(server.url("/late")), &token).end, TransferEnd::Cancelled);
  EXPECT_EQ(connections.load(), 1);
}

TEST(TransferLimits, SameHostRuleRefusesARedirectToAnotherPort) {
  RawTestServer elsewhere(byPath({{"/admin", respond(httpResponse(200, "OK", {}, "admin page"))}}));
  RawTestServer service(byPath({
      {"/away",
       respond(httpResponse(302, "Found", {"Location: " + elsewhere.url("/admin")}, "moved away"))},
      {"/here", respond(httpResponse(302, "Found", {"Location: /landing"}, ""))},
      {"/landing", respond(httpResponse(200, "OK", {}, "landed"))},
  }));

  struct Row {
    const char* path;
    RedirectRule rule;
    const char* body;
    std::size_t elsewhereHits;  // requests that reached the other port, in all
  };
  const std::vector<Row> rows = {
      {"/away", RedirectRule::SameHostAndPort, "moved away", 0},
      {"/here", RedirectRule::SameHostAndPort, "landed", 0},
      {"/away", RedirectRule::AnyHost, "admin page", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    WebRequest request;
    request.url = Text(service.url(row.path));
    request.redirects = row.rule;
    EXPECT_EQ(webRequestText(request).body.str(), row.body);
    EXPECT_EQ(elsewhere.requests().size(), row.elsewhereHits);
  }
}

}  // namespace
}  // namespace larkbox
