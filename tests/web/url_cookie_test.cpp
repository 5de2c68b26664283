// URL parts and cookie merge: every edge rule as a table row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/cookies.h"
#include "web/url_parts.h"

namespace larkbox {
namespace {

struct UrlRow {
  const char* url;
  const char* host;         // urlHost, switches left out
  const char* hostPort;     // keepPort
  const char* lastTwo;      // lastTwoLabels
  const char* lastTwoPort;  // both
  int port;
  const char* path;
};

TEST(UrlParts, Table) {
  const std::vector<UrlRow> rows = {
      // Scheme and host in any case: host lower-cased, path in its own case.
      {"HTTP://WWW.Example.COM/a/B", "www.example.com", "www.example.com", "example.com",
       "example.com", 80, "/a/B"},
      {"HTTPS://X.com/P", "x.com", "x.com", "x.com", "x.com", 443, "/P"},
      // No scheme: host up to the first slash, or the whole text.
      {"example.com/x/y", "example.com", "example.com", "example.com", "example.com", 80, "/x/y"},
      {"example.com", "example.com", "example.com", "example.com", "example.com", 80, "/"},
      // https with three labels, a port and a path.
      {"https://a.b.example.com:8443/x", "a.b.example.com", "a.b.example.com:8443", "example.com",
       "example.com:8443", 8443, "/x"},
      {"https://x.com:8443", "x.com", "x.com:8443", "x.com", "x.com:8443", 8443, "/"},
      {"https://example.com", "example.com", "example.com", "example.com", "example.com", 443, "/"},
      {"http://example.com", "example.com", "example.com", "example.com", "example.com", 80, "/"},
      // A colon without digits, or with letters: port 0.
      {"http://example.com:/x", "example.com", "example.com:", "example.com", "example.com:", 0,
       "/x"},
      {"http://example.com:ab/x", "example.com", "example.com:ab", "example.com", "example.com:ab",
       0, "/x"},
      // The host ends only at a slash, so a query right after it stays in the host.
      {"http://example.com?q=1", "example.com?q=1", "example.com?q=1", "example.com?q=1",
       "example.com?q=1", 80, "/"},
      // The query belongs to the path.
      {"http://h.com/p?q=1", "h.com", "h.com", "h.com", "h.com", 80, "/p?q=1"},
      // A single label stays as it is.
      {"http://localhost:8080/", "localhost", "localhost:8080", "localhost", "localhost:8080", 8080,
       "/"},
      // "http://" is found anywhere in the text.
      {"see http://x.com/y", "x.com", "x.com", "x.com", "x.com", 80, "/y"},
      // Another scheme: the text before its first slash is host and port.
      {"ftp://files.example.com/pub", "ftp", "ftp:", "ftp", "ftp:", 0, "//files.example.com/pub"},
      // Kept on purpose: the host is looked for from the first byte of the URL, so a host
      // that also occurs inside the scheme takes the path from the scheme's slashes.
      {"http://h/x", "h", "h", "h", "h", 80, "//h/x"},
      // Empty URL.
      {"", "", "", "", "", 80, "/"},
      // The empty host is "found" at the first byte, so the path starts at the scheme's slashes.
      {"https://", "", "", "", "", 443, "//"},
  };
  for (const UrlRow& row : rows) {
    SCOPED_TRACE(row.url);
    const Text url(row.url);
    EXPECT_EQ(urlHost(url).str(), row.host);
    EXPECT_EQ(urlHost(url, HostLabels::All, HostPort::Keep).str(), row.hostPort);
    EXPECT_EQ(urlHost(url, HostLabels::LastTwo).str(), row.lastTwo);
    EXPECT_EQ(urlHost(url, HostLabels::LastTwo, HostPort::Keep).str(), row.lastTwoPort);
    EXPECT_EQ(urlPort(url), row.port);
    EXPECT_EQ(urlPath(url).str(), row.path);
  }
}

TEST(UrlParts, PathKeepsBytesAsTheyStand) {
  // The path is cut, never re-encoded: spaces, "&", "#" and GBK bytes come back whole.
  const Text url("http://q.example.com/s p?a=1&b=\xD6\xD0#top");
  EXPECT_EQ(urlPath(url).str(), "/s p?a=1&b=\xD6\xD0#top");
}

struct MergeRow {
  const char* oldCookies;
  const char* newCookies;
  const char* merged;
  const char* newWrittenBack;
};

TEST(MergeCookies, Table) {
  const std::vector<MergeRow> rows = {
      {"a=1; b=2", "b=3", "b=3; a=1", "b=3"},
      {"a=1; b=2", "b=deleted", "a=1", "b=deleted"},
      {"", "x=1; y=2", "x=1; y=2", "x=1;y=2"},
      {"x=1", "", "x=1", ""},
      {"", "", "", ""},
      // Of several old entries with one name only the first stays; new ones all stay.
      {"a=1; a=2", "", "a=1", ""},
      {"", "a=1; a=2", "a=1; a=2", "a=1;a=2"},
      // Spaces inside names and values go, ideographic ones too.
      {"a=b c", "", "a=bc", ""},
      {"a=\xA1\xA1x", "", "a=x", ""},
      // Names are case-sensitive.
      {"A=1", "a=2", "a=2; A=1", "a=2"},
      // Empty pieces from ";;" take part like any other entry.
      {"", "a=1;;b=2", "a=1; ; b=2", "a=1;;b=2"},
      {"a=1;;b=2", "", "a=1; ; b=2", ""},
      // A trailing ";" gives no entry; a leading one an empty entry.
      {"a=1;", "", "a=1", ""},
      {";a=1", "", "; a=1", ""},
      // "=deleted" drops an entry wherever it comes from.
      {"z=deleted; y=1", "", "y=1", ""},
      {"a=1", "a=deleted; b=2", "b=2", "a=deleted;b=2"},
      // A value that merely contains "deleted" stays.
      {"a=deleted1", "", "a=deleted1", ""},
      // Entries without "=" are named by their whole text.
      {"flag; a=1", "flag", "flag; a=1", "flag"},
  };
  for (const MergeRow& row : rows) {
    SCOPED_TRACE(std::string(row.oldCookies) + " | " + row.newCookies);
    Text cookies(row.oldCookies);
    Text newCookies(row.newCookies);
    const Text result = mergeCookies(cookies, newCookies);
    EXPECT_EQ(result.str(), row.merged);
    EXPECT_EQ(cookies.str(), row.merged);
    EXPECT_EQ(newCookies.str(), row.newWrittenBack);
  }
}

TEST(CookieListHas, Table) {
  const TextArray list = {"a=1", " b =2", "flag", ""};
  struct Row {
    const char* name;
    bool has;
  };
  const std::vector<Row> rows = {{"a", true}, {"b", true},  {"flag", true},
                                 {"", true},  {"A", false}, {"c", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(cookieListHas(list, row.name), row.has);
  }
  EXPECT_FALSE(cookieListHas({}, ""));
  EXPECT_FALSE(cookieListHas({}, "a"));
}

}  // namespace
}  // namespace larkbox
