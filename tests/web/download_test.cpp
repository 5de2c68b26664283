// downloadBytes against real servers on 127.0.0.1, reading what crossed the wire: plain
// HTTP from a raw server made here for the exact cases, HTTPS through the tests' TLS
// front.
#include <gtest/gtest.h>

#if defined(_WIN32)
// winsock2.h (through test_servers.h) before windows.h.
#include <winsock2.h>

#include <windows.h>
#endif

#include <string>
#include <vector>

#include "test_servers.h"
#include "web/download.h"
#include "web/exchange_limits.h"
#include "web/tls_trust.h"

namespace larkbox {
namespace {

using namespace testing;  // the tests' own files, servers and builders
using After = RawTestServer::After;

std::string binaryBody() {
  std::string body;
  for (int i = 0; i < 4096; ++i) body += static_cast<char>(i * 7 % 256);  // zero bytes included
  return body;
}

RawTestServer::Answer downloads() {
  return
      [routes = byPath({
           {"/ok", respond(httpResponse(200, "OK", {"Content-Type: image/jpeg"}, "hello avatar"))},
           {"/binary", respond(httpResponse(200, "OK", {}, binaryBody()))},
           {"/missing", respond(httpResponse(404, "Not Found", {}, "<html>not here</html>"))},
           {"/large", respond(httpResponse(200, "OK", {}, std::string(300 * 1024, 'x')))},
           {"/moved", respond(httpResponse(302, "Found", {"Location: /ok"}, ""))},
           // Announces 10000 bytes, sends 3000 and drops the connection.
           {"/broken",
            respond("HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n" + std::string(3000, 'b'))},
       })](Socket socket, const std::string& request) {
        // Never says anything until the client has given up.
        if (testing::requestTarget(request) == "/silent") return After::Hold;
        return routes(socket, request);
      };
}

TEST(Download, ReturnsTheBodyOfAnyStatus) {
  RawTestServer server(downloads());
  struct Row {
    const char* path;
    std::string expected;
  };
  const Row rows[] = {
      {"/ok", "hello avatar"},
      {"/binary", binaryBody()},
      {"/missing", "<html>not here</html>"},  // an error page is a body like any other
      {"/large", std::string(300 * 1024, 'x')},
      {"/moved", "hello avatar"},           // redirects are followed
      {"/ok#fragment", "hello avatar"},     // the fragment is never sent
      {"/broken", std::string(3000, 'b')},  // what arrived before the connection broke
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(downloadBytes(Text(server.url(row.path))).str(), row.expected);
  }
}

TEST(Download, SendsAnOldFashionedPlainGet) {
  RawTestServer server(downloads());
  ASSERT_EQ(downloadBytes(Text(server.url("/ok#part"))).str(), "hello avatar");
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string request = server.requests()[0];
  EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /ok HTTP/1.0");
  // No cookie, no cache or connection lines, nothing else of the client's own.
  const std::vector<std::string> expected = {
      "Host: 127.0.0.1:" + std::to_string(server.port()),
      "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)",
      "Accept: */*",
  };
  EXPECT_EQ(headerLines(request), expected);
}

TEST(Download, IgnoresTheEnvironmentsProxy) {
  RawTestServer server(downloads());
  // A proxy that nobody listens on: a client that used it would get nothing.
  const testing::ScopedEnvironmentVariable lower("http_proxy", "http://127.0.0.1:9");
  const testing::ScopedEnvironmentVariable upper("HTTP_PROXY", "http://127.0.0.1:9");
  EXPECT_EQ(downloadBytes(Text(server.url("/ok"))).str(), "hello avatar");
}

TEST(Download, NothingArrivedGivesEmptyBytes) {
  ExchangeLimits limits;
  limits.connectSeconds = 2;
  limits.stallSeconds = 1;
  const ScopedLimitsForTest shortLimits(limits);
  RawTestServer server(downloads());
  const std::string closedPort = [] {
    const RawTestServer gone([](Socket, const std::string&) { return After::Close; });
    return std::to_string(gone.port());  // closed again when it goes
  }();
  struct Row {
    const char* what;
    Text url;
  };
  const Row rows[] = {
      {"connection refused", Text("http://127.0.0.1:" + closedPort + "/ok")},
      {"host that does not exist", Text("http://avatars.invalid/ok")},
      {"server silent past the stall limit", Text(server.url("/silent"))},
      {"not a URL", Text("no scheme here")},
      {"empty URL", Text()},
      {"scheme other than http and https", Text("file:///etc/hostname")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_TRUE(downloadBytes(row.url).empty());
  }
  // The shared caches are still good after every kind of failure.
  EXPECT_EQ(downloadBytes(Text(server.url("/ok"))).str(), "hello avatar");
}

const std::string kJpegStart = "\xFF\xD8\xFF\xE0";

// The request line's version of an https download. On Windows an https request goes
// through the transfer's relay as a proxy tunnel, and Wine's WinINet sends a tunnelled
// request as HTTP/1.1 whatever version was asked for (Windows keeps it).
std::string versionThroughATunnel() {
#if defined(_WIN32)
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr)
    return " HTTP/1.1\r\n";
#endif
  return " HTTP/1.0\r\n";
}
const std::string kVersionThroughATunnel = versionThroughATunnel();

TEST(HttpsDownload, TrustsTheProcessSetting) {
  RawTestServer images(byPath({
      {"/steamcommunity/public/images/avatars/fe/fef49e7fa7e1997310d705b2a6158ff8dc1cdfeb_full.jpg",
       respond(httpResponse(200, "OK", {"Content-Type: image/jpeg"}, kJpegStart + "avatar"))},
  }));
  const TlsFront tls(images.port());
  ASSERT_TRUE(tls.ready()) << testing::kNoTlsFront;
  const Text jpeg(
      tls.url("/steamcommunity/public/images/avatars/fe/"
              "fef49e7fa7e1997310d705b2a6158ff8dc1cdfeb_full.jpg"));
  {
    const TrustedCaFileGuard trust(LARKBOX_WEB_TEST_CERT);
    EXPECT_EQ(downloadBytes(jpeg).str(), kJpegStart + "avatar");
  }
  {
    // Without a bundle the system store does not know the throw-away certificate, and
    // the request never reaches the server.
    const TrustedCaFileGuard trust("");
    EXPECT_TRUE(downloadBytes(jpeg).empty());
  }
  const std::vector<std::string> requests = images.requests();
  ASSERT_EQ(requests.size(), 1u) << ::testing::PrintToString(requests);
  EXPECT_EQ(requests[0].rfind("GET /steamcommunity/public/images/avatars/fe/", 0), 0u);
  EXPECT_NE(requests[0].find(kVersionThroughATunnel), std::string::npos);
}

TEST(HttpsDownload, UnknownAvatarGivesTheErrorPage) {
  RawTestServer images(byPath({}));
  const TlsFront tls(images.port());
  ASSERT_TRUE(tls.ready()) << testing::kNoTlsFront;
  const TrustedCaFileGuard trust(LARKBOX_WEB_TEST_CERT);
  const Bytes page =
      downloadBytes(Text(tls.url("/steamcommunity/public/images/avatars/00/"
                                 "0000000000000000000000000000000000000000_full.jpg")));
  EXPECT_NE(page.str().find("404 Not Found"), std::string::npos);
}

// An https download follows a redirect to another https page, but never down to plain
// http; a plain download may still go up to https.
TEST(HttpsDownload, RedirectsNeverLeaveHttps) {
  RawTestServer plain(byPath({
      {"/page", respond(httpResponse(200, "OK", {}, "plain page"))},
  }));
  std::string acrossTarget;  // known once the front has its port
  RawTestServer secure(byPath({
      {"/down", respond(httpResponse(302, "Found", {"Location: " + plain.url("/page")}, ""))},
      {"/across",
       [&](const std::string&) {
         return httpResponse(302, "Found", {"Location: " + acrossTarget}, "");
       }},
      {"/final", respond(httpResponse(200, "OK", {}, "secure page"))},
  }));
  const TlsFront tls(secure.port());
  ASSERT_TRUE(tls.ready()) << testing::kNoTlsFront;
  acrossTarget = tls.url("/final");
  RawTestServer up(byPath({
      {"/up", respond(httpResponse(302, "Found", {"Location: " + acrossTarget}, ""))},
  }));

  const TrustedCaFileGuard trust(LARKBOX_WEB_TEST_CERT);
  EXPECT_EQ(downloadBytes(Text(tls.url("/across"))).str(), "secure page");
  EXPECT_EQ(downloadBytes(Text(tls.url("/down"))).str().find("plain page"), std::string::npos);
  EXPECT_EQ(downloadBytes(Text(up.url("/up"))).str(), "secure page");
  EXPECT_TRUE(plain.requests().empty());
}

}  // namespace
}  // namespace larkbox
