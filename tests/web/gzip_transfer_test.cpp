// A request that accepts gzip, against raw servers on 127.0.0.1 (and through the TLS
// front): the line on the wire, the body decoded, and the body limit counting decoded
// bytes, so that a compression bomb ends as a capped read. Without it nothing changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_servers.h"
#include "tools/gzip_encode.h"
#include "web/exchange_limits.h"
#include "web/transfer.h"
#include "web/web_request.h"

namespace larkbox {
namespace {

using testing::byPath;
using testing::headerLines;
using testing::httpResponse;
using testing::RawTestServer;
using testing::respond;
using tools::gzipEncoded;

constexpr std::size_t kLimit = 1024 * 1024;

// Some hundred kB of JSON-like text, as a match answer is.
std::string answerText() {
  std::string text = "{\"included\":[";
  for (int i = 0; i < 3000; ++i) {
    text += (i > 0 ? "," : "") + std::string(R"({"type":"participant","id":")") +
            std::to_string(i * 7919) + R"(","kills":)" + std::to_string(i % 13) + "}";
  }
  return text + "]}";
}

std::string gzipAnswer(const std::string& coded) {
  return httpResponse(200, "OK", {"Content-Type: application/json", "Content-Encoding: gzip"},
                      coded);
}

TransferRequest acceptingGzip(const std::string& url) {
  TransferRequest request;
  request.url = url;
  request.userAgent = "larkbox/1.0";
  request.headerLines = {"Accept: application/vnd.api+json"};
  request.acceptEncoding = AcceptEncoding::Gzip;
  request.limits = withBodyCap(activeLimits(), kLimit);
  return request;
}

TEST(GzipTransfer, AGzipAnswerArrivesDecodedAndTheLineIsOnTheWire) {
  const std::string text = answerText();
  const std::string coded = gzipEncoded(text);
  ASSERT_LT(coded.size() * 5, text.size());
  RawTestServer server(byPath({{"/match", respond(gzipAnswer(coded))}}));

  const TransferResult result = runTransfer(acceptingGzip(server.url("/match")));
  EXPECT_EQ(result.end, TransferEnd::Complete);
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.body, text);
  // The header block is the answer's as it came.
  EXPECT_NE(result.headerBlock.find("Content-Encoding: gzip\r\n"), std::string::npos);
  EXPECT_NE(result.headerBlock.find("Content-Length: " + std::to_string(coded.size()) + "\r\n"),
            std::string::npos);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(headerLines(server.requests()[0]),
            (std::vector<std::string>{"Host: 127.0.0.1:" + std::to_string(server.port()),
                                      "User-Agent: larkbox/1.0", "Accept-Encoding: gzip",
                                      "Accept: application/vnd.api+json"}));
}

TEST(GzipTransfer, WithoutItNothingChanges) {
  const std::string coded = gzipEncoded("{\"a\":1}");
  RawTestServer server(byPath({{"/coded", respond(gzipAnswer(coded))},
                               {"/plain", respond(httpResponse(200, "OK", {}, "{\"a\":1}"))}}));
  TransferRequest request = acceptingGzip(server.url("/coded"));
  request.acceptEncoding = AcceptEncoding::Identity;
  const TransferResult kept = runTransfer(request);
  EXPECT_EQ(kept.end, TransferEnd::Complete);
  EXPECT_EQ(kept.body, coded);  // a coding nobody asked for stays as it came
  EXPECT_EQ(testing::headerValue(server.requests()[0], "Accept-Encoding"), "");

  // An answer that is not coded passes as it is when gzip is accepted.
  const TransferResult plain = runTransfer(acceptingGzip(server.url("/plain")));
  EXPECT_EQ(plain.end, TransferEnd::Complete);
  EXPECT_EQ(plain.body, "{\"a\":1}");
}

TEST(GzipTransfer, TheBodyLimitCountsDecodedBytes) {
  // 64 MiB of zeros in about 64 KB.
  const std::string bomb = gzipEncoded(std::string(64 * kLimit, '\0'), Z_BEST_COMPRESSION);
  const std::string exact = gzipEncoded(std::string(kLimit, 'x'));
  const std::string justOver = gzipEncoded(std::string(kLimit + 1, 'x'));
  ASSERT_LT(bomb.size(), kLimit / 8);
  RawTestServer server(byPath({{"/bomb", respond(gzipAnswer(bomb))},
                               {"/exact", respond(gzipAnswer(exact))},
                               {"/over", respond(gzipAnswer(justOver))}}));
  const struct {
    const char* path;
    TransferEnd end;
    std::string body;
  } rows[] = {
      {"/bomb", TransferEnd::BodyCapped, std::string(kLimit, '\0')},
      {"/exact", TransferEnd::Complete, std::string(kLimit, 'x')},
      {"/over", TransferEnd::BodyCapped, std::string(kLimit, 'x')},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    const TransferResult result = runTransfer(acceptingGzip(server.url(row.path)));
    EXPECT_EQ(result.end, row.end);
    EXPECT_EQ(result.body.size(), row.body.size());
    EXPECT_TRUE(result.body == row.body);
  }
}

TEST(GzipTransfer, BodiesThatAreNoGzipStreamAreFailedReads) {
  std::string damaged = gzipEncoded(answerText());
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
  RawTestServer server(byPath({
      {"/damaged", respond(gzipAnswer(damaged))},
      {"/not-gzip", respond(gzipAnswer("{\"plain\":true}"))},
      {"/compress",
       respond(httpResponse(200, "OK", {"Content-Encoding: compress"}, "\x1f\x9d\x90"))},
  }));
  for (const char* path : {"/damaged", "/not-gzip", "/compress"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(runTransfer(acceptingGzip(server.url(path))).end, TransferEnd::Failed);
  }
}

// A gzip stream cut short inside a whole HTTP body: our decoder (Windows) knows the
// stream has not ended and fails the read; libcurl hands over what it decoded and
// reports no error. Either way the look-ups get no answer they can read: the JSON is
// cut too.
TEST(GzipTransfer, AStreamCutShortInsideAWholeBody) {
  const std::string text = answerText();
  const std::string coded = gzipEncoded(text);
  RawTestServer server(byPath({{"/cut", respond(gzipAnswer(coded.substr(0, coded.size() / 2)))}}));
  const TransferResult result = runTransfer(acceptingGzip(server.url("/cut")));
#if defined(_WIN32)
  EXPECT_EQ(result.end, TransferEnd::Failed);
#else
  EXPECT_EQ(result.end, TransferEnd::Complete);
#endif
  EXPECT_LT(result.body.size(), text.size());
  EXPECT_EQ(result.body, text.substr(0, result.body.size()));
}

TEST(GzipTransfer, WebRequestsAndHttpsAskTheSameWay) {
  const std::string text = answerText();
  RawTestServer server(byPath({{"/match", respond(gzipAnswer(gzipEncoded(text)))}}));
  WebRequest request;
  request.url = Text(server.url("/match"));
  request.acceptEncoding = AcceptEncoding::Gzip;
  const WebResponse response = webRequest(request);
  EXPECT_EQ(response.body.str(), text);
  EXPECT_EQ(testing::headerValue(server.requests()[0], "Accept-Encoding"), "gzip");
  // The header text written back is the caller's, without the transfer's own line.
  EXPECT_EQ(response.headers.str().find("Accept-Encoding"), std::string::npos);

  const testing::TlsFront tls(server.port());
  ASSERT_TRUE(tls.ready()) << testing::kNoTlsFront;
  const testing::TrustedCaFileGuard trust(LARKBOX_WEB_TEST_CERT);
  const TransferResult secure = runTransfer(acceptingGzip(tls.url("/match")));
  EXPECT_EQ(secure.end, TransferEnd::Complete);
  EXPECT_EQ(secure.body, text);
  EXPECT_EQ(testing::headerValue(server.requests()[1], "Accept-Encoding"), "gzip");
}

}  // namespace
}  // namespace larkbox
