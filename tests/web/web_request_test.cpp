// webRequest against real servers on 127.0.0.1, reading what really crossed the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "test_servers.h"
#include "web/exchange_limits.h"
#include "web/request_text.h"
#include "web/tls_trust.h"
#include "web/web_request.h"

namespace larkbox {
namespace {

using namespace testing;  // the tests' own files, servers and builders
using After = RawTestServer::After;

const std::string kBlankHeaders(kRawHeaderRoom, ' ');

// A request with the URL alone.
WebRequest to(const std::string& url) {
  WebRequest request;
  request.url = Text(url);
  return request;
}

// The request line of a recorded request.
std::string requestLine(const std::string& request) {
  return request.substr(0, request.find("\r\n"));
}

std::string bodyOf(const std::string& request) {
  return request.substr(request.find("\r\n\r\n") + 4);
}

int countLines(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

bool startsWithIgnoringCase(const std::string& line, const std::string& prefix) {
  if (line.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(line[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// An answer that sends a fixed response and closes.
RawTestServer::Answer answerWith(std::string response) {
  return [response = std::move(response)](Socket socket, const std::string&) {
    sendAll(socket, response);
    return After::Close;
  };
}

const char kOk[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";

// Where the two HTTP clients differ on the wire (docs/notes/web.md). WinINet keeps one
// request line per header name, a later line replacing an earlier one of the same name
// in any case; and it removes "." and ".." segments from the path, as browsers do.
#if defined(_WIN32)
constexpr bool kOneLinePerHeaderName = true;
constexpr char kRequestLineOfOddPath[] = "GET /x?a=1&b=%41&c=%D6%D0%23frag HTTP/1.1";
#else
constexpr bool kOneLinePerHeaderName = false;
constexpr char kRequestLineOfOddPath[] = "GET /s%20p/../x?a=1&b=%41&c=%D6%D0%23frag HTTP/1.1";
#endif

TEST(WebRequest, GetWithEverythingLeftOutSendsTheDefaultLinesOnly) {
  RawTestServer server(answerWith(kOk));
  const std::string url = server.url("/pubgx/ajax2?callback=&nickname=Ab&list=1&_=");

  EXPECT_EQ(webRequestText(to(url)).body.str(), "ok");

  ASSERT_EQ(server.requests().size(), 1u);
  const std::string request = server.requests()[0];
  EXPECT_EQ(requestLine(request), "GET /pubgx/ajax2?callback=&nickname=Ab&list=1&_= HTTP/1.1");
  // Host and the agent are the client's own; after them exactly the four default
  // lines in their order. No second Accept, no Expect, no Content-Length for a GET.
  const std::vector<std::string> expected = {
      "Host: 127.0.0.1:" + std::to_string(server.port()),
      std::string("User-Agent: ") + kDefaultUserAgent,
      "Referer: " + url,
      "Accept: */*",
      "Accept-Language: zh-cn",
      "Content-Type: application/x-www-form-urlencoded",
  };
  EXPECT_EQ(headerLines(request), expected);
  EXPECT_EQ(bodyOf(request), "");
}

TEST(WebRequest, HeaderLinesAndAgent) {
  struct Row {
    const char* headers;
    std::vector<std::string> mustSend;  // lines that must cross exactly once
    const char* agentLine;              // the one line naming the agent, any case
    bool agentFromClient;               // that line is the client's, not the caller's
    int linesOfARepeatedName;           // earlier lines whose name a later line repeats
  };
  const std::string defaultAgent = std::string("User-Agent: ") + kDefaultUserAgent;
  const std::vector<Row> rows = {
      // Case-sensitive test: a lower-case accept still gets "Accept: */*", which
      // replaces it where the client keeps one line per name.
      {"accept: text/html",
       kOneLinePerHeaderName ? std::vector<std::string>{"Accept: */*"}
                             : std::vector<std::string>{"accept: text/html", "Accept: */*"},
       defaultAgent.c_str(), true, 1},
      // The agent test ignores case; the caller's line is the one that goes.
      {"user-agent: X", {"Accept: */*"}, "user-agent: X", false, 0},
      // A last line without a break after it still names the agent.
      {"Accept: a/b\r\nUser-Agent: X", {"Accept: a/b"}, "User-Agent: X", false, 0},
      // A name found inside another header gives the agent, which the client then sends.
      {"X-Forwarded-User-Agent: Z",
       {"X-Forwarded-User-Agent: Z", "Accept: */*"},
       "User-Agent: Z",
       true,
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.headers);
    RawTestServer server(answerWith(kOk));
    const std::string url = server.url("/h");
    WebRequest request = to(url);
    request.headers = row.headers;
    const WebTextResponse response = webRequestText(request);
    EXPECT_EQ(response.body.str(), "ok");
    const Text& headers = response.headers;
    EXPECT_EQ(headers, requestHeaderText(row.headers, url, ""));

    ASSERT_EQ(server.requests().size(), 1u);
    const std::vector<std::string> lines = headerLines(server.requests()[0]);
    for (const std::string& line : row.mustSend) EXPECT_EQ(countLines(lines, line), 1) << line;
    int agentLines = 0;
    for (const std::string& line : lines) {
      if (startsWithIgnoringCase(line, "User-Agent:")) {
        ++agentLines;
        EXPECT_EQ(line, row.agentLine);
      }
    }
    EXPECT_EQ(agentLines, 1);
    // What crossed the wire is the written-back text, Host, and the agent line when
    // the text itself holds none.
    const size_t ownLines = row.agentFromClient ? 2 : 1;
    const size_t replaced = kOneLinePerHeaderName ? row.linesOfARepeatedName : 0;
    EXPECT_EQ(lines.size(), requestHeaderLines(headers).size() + ownLines - replaced);
  }
}

TEST(WebRequest, Bodies) {
  struct Row {
    const char* name;
    Method method;
    std::string postText;
    std::string postBytes;
    const char* requestLineStart;
    std::string sentBody;
    std::string postBytesAfter;
  };
  const std::string binary("\x00\x01zero\x00", 7);
  const std::string large(2 * 1024 * 1024, 'L');
  const std::vector<Row> rows = {
      {"text body", Method::Post, "a=1", "", "POST /b ", "a=1", "a=1"},
      {"empty body", Method::Post, "", "", "POST /b ", "", ""},
      {"bytes win over text", Method::Post, "ignored", binary, "POST /b ", binary, binary},
      // The verb GET with a body.
      {"GET with body", Method::GetWithBody, "g=1", "", "GET /b ", "g=1", "g=1"},
      // A large body goes at once, without "Expect: 100-continue".
      {"large body", Method::Post, "", large, "POST /b ", large, large},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RawTestServer server(answerWith(kOk));
    WebRequest request = to(server.url("/b"));
    request.method = row.method;
    request.postText = Text(row.postText);
    request.postBytes = Bytes(row.postBytes);
    const WebTextResponse response = webRequestText(request);
    EXPECT_EQ(response.body.str(), "ok");
    EXPECT_EQ(response.postBytes.str(), row.postBytesAfter);

    ASSERT_EQ(server.requests().size(), 1u);
    const std::string sent = server.requests()[0];
    EXPECT_EQ(sent.rfind(row.requestLineStart, 0), 0u) << requestLine(sent);
    EXPECT_EQ(bodyOf(sent), row.sentBody);
    const std::vector<std::string> lines = headerLines(sent);
    EXPECT_EQ(countLines(lines, "Content-Length: " + std::to_string(row.sentBody.size())), 1);
    EXPECT_EQ(countLines(lines, "Content-Type: application/x-www-form-urlencoded"), 1);
    // Nothing of the client's own but Host, the agent and Content-Length (no cache or
    // connection lines).
    EXPECT_EQ(lines.size(), requestHeaderLines(response.headers).size() + 3);
    for (const std::string& line : lines) {
      EXPECT_FALSE(startsWithIgnoringCase(line, "Expect:")) << line;
    }
  }
}

TEST(WebRequest, PathReachesTheServerByteForByte) {
  RawTestServer server(answerWith(kOk));
  const std::string url = server.url("/s p/../x?a=1&b=%41&c=\xD6\xD0#frag");
  EXPECT_EQ(webRequestText(to(url)).body.str(), "ok");
  ASSERT_EQ(server.requests().size(), 1u);
  // Only what a request line cannot carry is escaped; "&", "%41" (and, with curl,
  // "../") stay.
  EXPECT_EQ(requestLine(server.requests()[0]), kRequestLineOfOddPath);
}

TEST(WebRequest, Redirects) {
  RawTestServer server(byPath({
      {"/moved", respond(httpResponse(302, "Found", {"Location: /target"}, "moved body"))},
      {"/target", respond(httpResponse(200, "OK", {"X-Target: yes"}, "target body"))},
  }));

  WebRequest request = to(server.url("/moved"));
  request.redirects = RedirectRule::Never;
  WebTextResponse response = webRequestText(request);
  EXPECT_EQ(response.body.str(), "moved body");
  EXPECT_EQ(response.returnedLocation.str(), "/target");
  const std::string& raw = response.rawHeaders.str();
  EXPECT_EQ(raw.rfind("HTTP/1.1 302 Found\r\n", 0), 0u);
  EXPECT_NE(raw.find("\r\nLocation: /target\r\n"), std::string::npos);
  EXPECT_EQ(raw.substr(raw.size() - 4), "\r\n\r\n");

  response = webRequestText(to(server.url("/moved")));
  EXPECT_EQ(response.body.str(), "target body");
  // The final response has no Location: the raw headers take its place.
  EXPECT_EQ(response.rawHeaders.str().rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_NE(response.rawHeaders.str().find("\r\nX-Target: yes\r\n"), std::string::npos);
  EXPECT_EQ(response.returnedLocation, response.rawHeaders);

  // A location the caller already holds is kept when the answer names none.
  request = to(server.url("/target"));
  request.returnedLocation = "earlier";
  EXPECT_EQ(webRequestText(request).returnedLocation.str(), "earlier");
}

TEST(WebRequest, SetCookieLinesAreMergedIntoTheCookieText) {
  RawTestServer server(answerWith(
      httpResponse(200, "OK", {"Set-Cookie: a=1; path=/", "Set-Cookie: b=2; path=/"}, "c")));

  WebRequest request = to(server.url("/c"));
  request.cookies = "b=0; c=3";
  const WebTextResponse response = webRequestText(request);
  EXPECT_EQ(response.body.str(), "c");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(countLines(headerLines(server.requests()[0]), "Cookie: b=0; c=3"), 1);
  EXPECT_EQ(response.returnedCookies.str(), "a=1;b=2");
  EXPECT_EQ(response.cookies.str(), "a=1; b=2; c=3");
}

TEST(WebRequest, ZeroByteCutsOnlyTheText) {
  const std::string body("ab\0cd", 5);
  RawTestServer server(answerWith(httpResponse(200, "OK", {}, body)));
  EXPECT_EQ(webRequest(to(server.url("/z"))).body.str(), body);
  EXPECT_EQ(webRequestText(to(server.url("/z"))).body.str(), "ab");
}

// The body in chunks of at most 100000 bytes.
std::string chunked(const std::string& body) {
  std::string response =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  for (std::size_t offset = 0; offset < body.size(); offset += 100000) {
    const std::string piece = body.substr(offset, 100000);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    response += size + piece + "\r\n";
  }
  return response + "0\r\n\r\n";
}

TEST(WebRequest, LargeBodiesArriveWholeWithAndWithoutALength) {
  std::string body(5 * 1024 * 1024 + 7, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 131) >> 3);
  RawTestServer server(byPath({
      {"/sized", respond(httpResponse(200, "OK", {}, body))},
      {"/chunked", respond(chunked(body))},
  }));
  for (const char* path : {"/sized", "/chunked"}) {
    SCOPED_TRACE(path);
    const Bytes received = webRequest(to(server.url(path))).body;
    EXPECT_EQ(received.size(), static_cast<int>(body.size()));
    EXPECT_TRUE(received.str() == body);
  }
}

TEST(WebRequest, HeaderBlockOf5000BytesOrMoreReadsAsSpaces) {
  for (const size_t length : {size_t{4999}, size_t{5000}}) {
    SCOPED_TRACE(length);
    // Lines of 200 bytes, the last one taking the rest, so that no single line is
    // longer than a client keeps.
    std::string block = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n";
    for (int n = 0; block.size() + 2 < length; ++n) {
      const size_t room = length - block.size() - 2;  // up to the blank line
      const std::string name = "X-Fill-" + std::to_string(n) + ": ";
      const size_t lineSize = room >= 300 ? 200 : room;
      block += name + std::string(lineSize - name.size() - 2, 'f') + "\r\n";
    }
    block += "\r\n";
    ASSERT_EQ(block.size(), length);
    RawTestServer server(answerWith(block + "body"));

    const WebTextResponse response = webRequestText(to(server.url("/big")));
    EXPECT_EQ(response.body.str(), "body");
    EXPECT_EQ(response.rawHeaders.str(), length < 5000 ? block : kBlankHeaders);
    EXPECT_EQ(response.returnedLocation, response.rawHeaders);
  }
}

TEST(WebRequest, FailuresAfterTheConnectionIsMadeWriteBack) {
  // A name under .invalid never resolves; a port nobody listens on refuses; a host text
  // that cannot be a host name fails like a failed look-up.
  int closedPort = 0;
  {
    RawTestServer gone(answerWith(kOk));
    closedPort = gone.port();
  }
  const std::vector<std::string> urls = {
      "http://no-such-host.invalid/x",
      "http://127.0.0.1:" + std::to_string(closedPort) + "/x",
      "http://bad@host.invalid/x",
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    WebRequest request = to(url);
    request.method = Method::Post;
    request.postText = "p=1";
    request.cookies = "k=v";
    const WebTextResponse response = webRequestText(request);
    EXPECT_EQ(response.body.str(), "");
    EXPECT_EQ(response.rawHeaders.str(), kBlankHeaders);
    EXPECT_EQ(response.returnedLocation.str(), kBlankHeaders);
    EXPECT_EQ(response.headers, requestHeaderText("", url, "k=v"));
    EXPECT_EQ(response.postBytes.str(), "p=1");
    EXPECT_EQ(response.returnedCookies.str(), "");
    EXPECT_EQ(response.cookies.str(), "k=v");
  }
}

TEST(WebRequest, NoConnectionPossibleChangesNothing) {
  for (const char* url : {"http:///x", "", "http://127.0.0.1:70000/", "http://127.0.0.1:-1/"}) {
    SCOPED_TRACE(url);
    WebRequest request = to(url);
    request.method = Method::Post;
    request.postText = "p=1";
    request.cookies = "k=v";
    request.headers = "H: 1";
    request.returnedLocation = "loc";
    request.proxy = Text();
    const WebResponse response = webRequest(request);
    EXPECT_TRUE(response.body.empty());
    EXPECT_EQ(response.cookies.str(), "k=v");
    EXPECT_EQ(response.returnedCookies.str(), "");
    EXPECT_EQ(response.headers.str(), "H: 1");
    EXPECT_EQ(response.returnedLocation.str(), "loc");
    EXPECT_EQ(response.rawHeaders.str(), "");
    EXPECT_TRUE(response.postBytes.empty());
  }
}

TEST(WebRequest, ServerClosingMidBodyGivesWhatArrived) {
  RawTestServer server([](Socket socket, const std::string&) {
    sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
    sendAll(socket, std::string(5000, 'x'));
    return After::Close;
  });
  const WebResponse response = webRequest(to(server.url("/cut")));
  EXPECT_EQ(response.body.str(), std::string(5000, 'x'));
  EXPECT_EQ(response.rawHeaders.str(), "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
}

TEST(WebRequest, SilentServerEndsByTheStallTimeout) {
  ExchangeLimits limits;
  limits.connectSeconds = 1;
  limits.stallSeconds = 1;
  const ScopedLimitsForTest shortLimits(limits);
  {
    // Accepts and never answers.
    RawTestServer server([](Socket, const std::string&) { return After::Hold; });
    const WebTextResponse response = webRequestText(to(server.url("/silent")));
    EXPECT_EQ(response.body.str(), "");
    EXPECT_EQ(response.rawHeaders.str(), kBlankHeaders);
  }
  {
    // Answers in part and then falls silent: what came is returned.
    RawTestServer server([](Socket socket, const std::string&) {
      sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial");
      return After::Hold;
    });
    const WebTextResponse response = webRequestText(to(server.url("/stall")));
    EXPECT_EQ(response.body.str(), "partial");
    EXPECT_EQ(response.rawHeaders.str(), "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
  }
}

TEST(WebRequest, HttpsAgainstALocalTlsServer) {
  RawTestServer server(byPath({
      {"/secure",
       [](const std::string& request) {
         return httpResponse(200, "OK", {},
                             "secure " + testing::headerValue(request, "Accept-Language"));
       }},
  }));
  const TlsFront tls(server.port());
  ASSERT_TRUE(tls.ready()) << testing::kNoTlsFront;
  {
    const TrustedCaFileGuard trust(LARKBOX_WEB_TEST_CERT);
    EXPECT_EQ(webRequestText(to(tls.url("/secure"))).body.str(), "secure zh-cn");
  }
  {
    // Verification stays on: a certificate the trust store does not know is refused,
    // and nothing of the request reaches the server.
    const TrustedCaFileGuard trust("");
    const WebTextResponse response = webRequestText(to(tls.url("/secure")));
    EXPECT_EQ(response.body.str(), "");
    EXPECT_EQ(response.rawHeaders.str(), kBlankHeaders);
  }
  EXPECT_EQ(server.requests().size(), 1u) << ::testing::PrintToString(server.requests());
}

TEST(WebRequest, BundleWithoutTheServersCertificateTrustsNothingOfIt) {
  // A bundle of another certificate (also for 127.0.0.1): the server's own is
  // refused, whatever the system store or the client would otherwise allow, and
  // refused before the request is written: a key in it never reaches the server.
  RawTestServer server(byPath({{"/secure", respond(httpResponse(200, "OK", {}, "secure"))}}));
  const TlsFront tls(server.port());
  ASSERT_TRUE(tls.ready()) << testing::kNoTlsFront;
  const TrustedCaFileGuard trust(LARKBOX_OTHER_TEST_CERT);
  for (const std::string& path : {std::string("/secure"), std::string("/secure?again")}) {
    SCOPED_TRACE(path);
    WebRequest request = to(tls.url(path));
    request.headers = "Authorization: Bearer secret-key";
    const WebTextResponse response = webRequestText(request);
    EXPECT_EQ(response.body.str(), "");
    EXPECT_EQ(response.rawHeaders.str(), kBlankHeaders);
  }
  EXPECT_EQ(server.requests(), std::vector<std::string>());
  // A bundle that cannot be read trusts nothing either.
  const TrustedCaFileGuard missing(std::string(LARKBOX_OTHER_TEST_CERT) + ".missing");
  EXPECT_EQ(webRequestText(to(tls.url("/secure"))).body.str(), "");
}

TEST(WebRequest, HttpPageMayRedirectToHttps) {
  RawTestServer secure(byPath({{"/landing", respond(httpResponse(200, "OK", {}, "landed"))}}));
  const TlsFront tls(secure.port());
  ASSERT_TRUE(tls.ready()) << testing::kNoTlsFront;
  RawTestServer plain(byPath({
      {"/go", respond(httpResponse(302, "Found", {"Location: " + tls.url("/landing")}, ""))},
  }));

  const TrustedCaFileGuard trust(LARKBOX_WEB_TEST_CERT);
  EXPECT_EQ(webRequestText(to(plain.url("/go"))).body.str(), "landed");
}

TEST(WebRequest, HttpsPageIsNotFollowedToPlainHttp) {
  // A secure request follows redirects to https only: a redirect down to http is
  // reported (Location, raw headers of the redirect) and not taken.
  RawTestServer plain(
      byPath({{"/landing", respond(httpResponse(200, "OK", {}, "plain landing"))}}));
  const std::string downTarget = plain.url("/landing");
  std::string acrossTarget;  // known once the front has its port
  RawTestServer secure(byPath({
      {"/landing", respond(httpResponse(200, "OK", {}, "secure landing"))},
      {"/down", respond(httpResponse(302, "Found", {"Location: " + downTarget}, ""))},
      {"/across",
       [&](const std::string&) {
         return httpResponse(302, "Found", {"Location: " + acrossTarget}, "");
       }},
  }));
  const TlsFront tls(secure.port());
  ASSERT_TRUE(tls.ready()) << testing::kNoTlsFront;
  acrossTarget = tls.url("/landing");
  const TrustedCaFileGuard trust(LARKBOX_WEB_TEST_CERT);

  struct Row {
    const char* path;
    const char* body;
    std::string location;  // empty: the raw headers of the final response
    const char* statusLine;
  };
  const std::vector<Row> rows = {
      {"/down", "", downTarget, "HTTP/1.1 302 Found\r\n"},
      {"/across", "secure landing", "", "HTTP/1.1 200 OK\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const WebTextResponse response = webRequestText(to(tls.url(row.path)));
    const std::string& raw = response.rawHeaders.str();
    EXPECT_EQ(response.body.str(), row.body);
    EXPECT_EQ(raw.rfind(row.statusLine, 0), 0u) << raw;
    EXPECT_EQ(response.returnedLocation.str(), row.location.empty() ? raw : row.location);
  }
  EXPECT_TRUE(plain.requests().empty());
}

TEST(WebRequest, GivenProxyCarriesPlainHttp) {
  RawTestServer proxy(answerWith("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied"));
  const std::string proxyText = "127.0.0.1:" + std::to_string(proxy.port());

  // The target name is never looked up here: only the proxy is contacted.
  WebRequest request = to("http://behind-proxy.invalid/p?q=1");
  request.proxy = Text(proxyText);
  EXPECT_EQ(webRequestText(request).body.str(), "proxied");
  ASSERT_EQ(proxy.requests().size(), 1u);
  const std::string line = requestLine(proxy.requests()[0]);
  EXPECT_EQ(line.rfind("GET http://behind-proxy.invalid", 0), 0u) << line;
  EXPECT_EQ(line.substr(line.size() - 15), "/p?q=1 HTTP/1.1") << line;
}

TEST(WebRequest, HttpsAndEmptyProxyConnectDirectly) {
  RawTestServer proxy(answerWith("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nproxy"));
  const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port());

  RawTestServer secure(byPath({{"/d", respond(httpResponse(200, "OK", {}, "direct tls"))}}));
  const TlsFront tls(secure.port());
  ASSERT_TRUE(tls.ready()) << testing::kNoTlsFront;
  RawTestServer plain(byPath({{"/d", respond(httpResponse(200, "OK", {}, "direct"))}}));

  // The "http=" list names the proxy for plain http only.
  const TrustedCaFileGuard trust(LARKBOX_WEB_TEST_CERT);
  WebRequest request = to(tls.url("/d"));
  request.proxy = Text("127.0.0.1:" + std::to_string(proxy.port()));
  EXPECT_EQ(webRequestText(request).body.str(), "direct tls");

  // Proxy variables of the environment are not ours to follow: an empty proxy, and a
  // left-out one, connect directly.
  {
    const testing::ScopedEnvironmentVariable http("http_proxy", proxyUrl);
    const testing::ScopedEnvironmentVariable https("HTTPS_PROXY", proxyUrl);
    const testing::ScopedEnvironmentVariable all("ALL_PROXY", proxyUrl);
    EXPECT_EQ(webRequestText(to(plain.url("/d"))).body.str(), "direct");
    EXPECT_EQ(webRequest(to(plain.url("/d"))).body.str(), "direct");
    EXPECT_EQ(webRequestText(to(tls.url("/d"))).body.str(), "direct tls");
  }

  EXPECT_TRUE(proxy.requests().empty());
}

}  // namespace
}  // namespace larkbox
