// One exchange with the official API (askPubgApi) against a raw HTTPS server made here:
// the lines a request carries, and what an answer can make the exchange do. The key
// goes to the API's host and to the path the look-up chose, never where a redirect
// points; an answer longer than its kind is cut and counts as no answer.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "stats/pubg_api.h"
#include "test_servers.h"
#include "web/tls_trust.h"

namespace larkbox {
namespace {

using namespace testing;  // the tests' own files, servers and builders

constexpr char kKey[] = "larkbox-test-key-7f3a";

class PubgApiExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override { setTrustedCaFile(LARKBOX_WEB_TEST_CERT); }
  void TearDown() override { setTrustedCaFile(""); }

  static PubgApiAccess access(const TlsFront& tls) {
    return PubgApiAccess{Text("127.0.0.1:" + std::to_string(tls.port())), Text(kKey),
                         Text("steam")};
  }
};

// The API is asked with the agent, the key, the media type and gzip, and nothing of the
// default lines the old service's requests carry. The clients order their own lines.
TEST_F(PubgApiExchangeTest, ARequestCarriesTheKeyAndTheMediaTypeOnly) {
  RawTestServer server(
      byPath({{"/shards/steam/seasons", respond(httpResponse(200, "OK", {}, R"({"data":[]})"))}}));
  const TlsFront tls(server.port());
  ASSERT_TRUE(tls.ready()) << testing::kNoTlsFront;
  const ApiAnswer answer =
      askPubgApi(access(tls), seasonsPath("steam"), ApiAnswerKind::SeasonList, nullptr);
  EXPECT_EQ(answer.outcome, ApiOutcome::Answered);
  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(requests.size(), 1U);
  const std::string& request = requests[0];
  EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /shards/steam/seasons HTTP/1.1");
  std::vector<std::string> lines;
  for (const std::string& line : headerLines(request)) {
    // The client's own connection lines differ between the platforms' clients.
    if (line.rfind("Host:", 0) != 0 && line.rfind("Connection:", 0) != 0 &&
        line.rfind("Cache-Control:", 0) != 0 && line.rfind("Pragma:", 0) != 0) {
      lines.push_back(line);
    }
  }
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Accept-Encoding: gzip", "Accept: application/vnd.api+json",
                       std::string("Authorization: Bearer ") + kKey, "User-Agent: larkbox/1.0"}));
}

TEST_F(PubgApiExchangeTest, NoRedirectIsFollowed) {
  const std::vector<std::string> locations = {
      "/internal/admin?steal=1",
      "/shards/steam/../../../etc/passwd",
      "https://127.0.0.1:1/elsewhere",
  };
  for (const std::string& location : locations) {
    SCOPED_TRACE(location);
    RawTestServer server(byPath({
        {"/shards/steam/players",
         respond(httpResponse(302, "Found", {"Location: " + location}, "moved"))},
        {"/internal/admin", respond(httpResponse(200, "OK", {}, R"({"data":[]})"))},
        {"/etc/passwd", respond(httpResponse(200, "OK", {}, "root:x:0:0"))},
    }));
    const TlsFront tls(server.port());
    ASSERT_TRUE(tls.ready()) << testing::kNoTlsFront;
    const ApiAnswer answer = askPubgApi(access(tls), playerSearchPath("steam", "LarkHunter"),
                                        ApiAnswerKind::PlayerSearch, nullptr);
    EXPECT_EQ(answer.outcome, ApiOutcome::Unreachable);
    // One request, with the key, to the path the look-up chose; nothing after it.
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requestTarget(requests[0]), "/shards/steam/players?filter[playerNames]=LarkHunter");
  }
}

TEST_F(PubgApiExchangeTest, AnAnswerLongerThanItsKindIsNoAnswer) {
  struct Row {
    ApiAnswerKind kind;
    const char* path;
  };
  const Row rows[] = {
      {ApiAnswerKind::PlayerSearch, "/shards/steam/players"},
      {ApiAnswerKind::Lifetime, "/shards/steam/players/account.1/seasons/lifetime"},
      {ApiAnswerKind::SeasonList, "/shards/steam/seasons"},
      {ApiAnswerKind::Ranked, "/shards/steam/players/account.1/seasons/s1/ranked"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const std::size_t cap = maxAnswerBytes(row.kind);
    EXPECT_LT(cap, std::size_t{1024 * 1024});
    for (const std::size_t size : {cap, cap + 1}) {
      // A JSON text of exactly that many bytes.
      const std::string body = "{\"data\":\"" + std::string(size - 11, 'x') + "\"}";
      RawTestServer server(byPath({{row.path, respond(httpResponse(200, "OK", {}, body))}}));
      const TlsFront tls(server.port());
      ASSERT_TRUE(tls.ready()) << testing::kNoTlsFront;
      const ApiAnswer answer = askPubgApi(access(tls), row.path, row.kind, nullptr);
      if (size == cap) {
        EXPECT_EQ(answer.outcome, ApiOutcome::Answered);
        EXPECT_EQ(answer.body, body);
      } else {
        EXPECT_EQ(answer.outcome, ApiOutcome::Unreachable);
        EXPECT_EQ(answer.body.size(), cap);
      }
    }
  }
}

}  // namespace
}  // namespace larkbox
