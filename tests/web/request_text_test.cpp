// The header lines a request carries, the path a request line carries, and what the
// response's header block tells the caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/request_text.h"
#include "web/web_request.h"

namespace larkbox {
namespace {

TEST(UserAgentFor, Table) {
  struct Row {
    const char* headers;
    const char* agent;
  };
  const std::vector<Row> rows = {
      {"", kDefaultUserAgent},
      {"Accept: text/html", kDefaultUserAgent},
      // The name is found ignoring case.
      {"user-agent: X\r\nAccept: a", "X"},
      {"USER-AGENT:   Spaced Out   \r\n", "Spaced Out"},
      // A last line without a break after it: the value of that line.
      {"User-Agent: X", "X"},
      {"Accept: a\r\nUser-Agent: X", "X"},
      {"Referer: http://r.example/\r\nUser-Agent: Y/1.0", "Y/1.0"},
      // Found inside another name, as the search is anywhere in the text.
      {"X-Original-User-Agent: Z\r\nA: b", "Z"},
      // Named but empty.
      {"User-Agent:", ""},
      {"User-Agent:\r\nAccept: a", ""},
      // A lone line feed never reaches the agent.
      {"User-Agent: X\nInjected: 1", "X"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.headers);
    EXPECT_EQ(userAgentFor(row.headers).str(), row.agent);
  }
}

TEST(RequestHeaderText, Table) {
  const char* url = "http://s.example/p?q=1";
  struct Row {
    const char* headers;
    const char* cookies;
    const char* sent;
  };
  const std::vector<Row> rows = {
      {"", "",
       "Referer: http://s.example/p?q=1\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
       "Content-Type: application/x-www-form-urlencoded"},
      // The tests are case-sensitive: a lower-case accept still gets the line.
      {"accept: text/html", "",
       "accept: text/html\r\nReferer: http://s.example/p?q=1\r\nAccept: */*\r\n"
       "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded"},
      // Present names are not added again; a name inside another value counts as present.
      {"Referer: r\r\nAccept: a\r\nAccept-Language: l\r\nContent-Type: c", "",
       "Referer: r\r\nAccept: a\r\nAccept-Language: l\r\nContent-Type: c"},
      {"X-Note: Accept: Content-Type:", "",
       "X-Note: Accept: Content-Type:\r\nReferer: http://s.example/p?q=1\r\n"
       "Accept-Language: zh-cn"},
      // The cookie line is always added when there are cookies, even beside the caller's own.
      {"Cookie: mine=1", "a=1; b=2",
       "Cookie: mine=1\r\nReferer: http://s.example/p?q=1\r\nAccept: */*\r\n"
       "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       "Cookie: a=1; b=2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.headers);
    EXPECT_EQ(requestHeaderText(row.headers, url, row.cookies).str(), row.sent);
  }
}

TEST(RequestHeaderLines, SplitsAtEveryLineBreak) {
  EXPECT_EQ(requestHeaderLines("A: 1\r\nB: 2"), (std::vector<std::string>{"A: 1", "B: 2"}));
  EXPECT_EQ(requestHeaderLines("A: 1\nB: 2\r\rC: 3\r\n"),
            (std::vector<std::string>{"A: 1", "B: 2", "C: 3"}));
  EXPECT_TRUE(requestHeaderLines("").empty());
  EXPECT_TRUE(requestHeaderLines("\r\n\r\n").empty());
}

TEST(RequestLinePath, Table) {
  struct Row {
    const char* path;
    const char* line;
  };
  const std::vector<Row> rows = {
      {"/", "/"},
      {"/p?a=1&b=2", "/p?a=1&b=2"},
      // What a request line can carry goes byte for byte, escapes included.
      {"/a%20b/../c?x=%41;y=\"<>{}|\\^`'", "/a%20b/../c?x=%41;y=\"<>{}|\\^`'"},
      {"/a b", "/a%20b"},
      {"/x#frag", "/x%23frag"},
      {"/\xD6\xD0\xCE\xC4", "/%D6%D0%CE%C4"},
      {"/t\tn\x01\x7F", "/t%09n%01%7F"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(requestLinePath(row.path), row.line);
  }
}

TEST(IsPlainHostName, Table) {
  EXPECT_TRUE(isPlainHostName("127.0.0.1"));
  EXPECT_TRUE(isPlainHostName("a-b_c.example"));
  EXPECT_FALSE(isPlainHostName(""));
  EXPECT_FALSE(isPlainHostName("example.com?q=1"));
  EXPECT_FALSE(isPlainHostName("user@example.com"));
  EXPECT_FALSE(isPlainHostName("a b"));
  EXPECT_FALSE(isPlainHostName("\xD6\xD0.example"));
}

struct ResponseRow {
  const char* raw;
  const char* locationBefore;
  const char* cookiesBefore;
  const char* location;  // nullptr: the raw block
  const char* returnedCookies;
  const char* cookies;
};

TEST(ReadResponseHeaders, Table) {
  const std::vector<ResponseRow> rows = {
      // Two cookies merged into the caller's.
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2; path=/\r\n\r\n", "",
       "b=0; c=3", nullptr, "a=1;b=2", "a=1; b=2; c=3"},
      // A Location line; a later one wins, and Content-Location matches too.
      {"HTTP/1.1 302 Found\r\nLocation: http://n.example/x\r\n\r\n", "", "", "http://n.example/x",
       "", ""},
      {"HTTP/1.1 302 Found\r\nLocation: /a\r\nContent-Location: /b\r\n\r\n", "", "", "/b", "", ""},
      // The value after the first colon comes back whole.
      {"HTTP/1.1 301 Moved\r\nLocation:   http://h:81/p  \r\n\r\n", "", "", "http://h:81/p", "",
       ""},
      // Kept on purpose: an old Location survives a response without one.
      {"HTTP/1.1 200 OK\r\n\r\n", "old", "", "old", "", ""},
      // Case-sensitive names: a lower-case header is not seen.
      {"HTTP/1.1 200 OK\r\nset-cookie: a=1;\r\nlocation: /x\r\n\r\n", "", "", nullptr, "", ""},
      // A Set-Cookie line without ";" adds an empty entry.
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n\r\n", "", "k=v", nullptr, "", "k=v"},
      // The server deletes a cookie.
      {"HTTP/1.1 200 OK\r\nSet-Cookie: s=deleted; expires=x\r\n\r\n", "", "s=1; t=2", nullptr,
       "s=deleted", "t=2"},
      // A blank block (nothing came) gives the blank block as location.
      {"     ", "", "a=1", nullptr, "", "a=1"},
  };
  for (const ResponseRow& row : rows) {
    SCOPED_TRACE(row.raw);
    Text location(row.locationBefore);
    Text returnedCookies("stale");
    Text cookies(row.cookiesBefore);
    readResponseHeaders(row.raw, location, returnedCookies, cookies);
    EXPECT_EQ(location.str(), row.location != nullptr ? row.location : row.raw);
    EXPECT_EQ(returnedCookies.str(), row.returnedCookies);
    EXPECT_EQ(cookies.str(), row.cookies);
  }
}

}  // namespace
}  // namespace larkbox
