// downloadBytes against real servers on 127.0.0.1: a plain HTTP server made here for
// the exact cases, and the local image server for HTTPS.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "web/download.h"
#include "tools/stats_service/stats_service.h"
#include "web/exchange_limits.h"
#include "web/tls_trust.h"

namespace larkbox {
namespace {

using namespace std::chrono_literals;
using tools::StatsService;
using tools::StatsServiceOptions;

std::string binaryBody() {
  std::string body;
  for (int i = 0; i < 4096; ++i) body += static_cast<char>(i * 7 % 256);  // zero bytes included
  return body;
}

// What the server saw of the last request.
struct Seen {
  std::string target, version, userAgent, accept, cookie, host;
  std::vector<std::string> headerNames;  // those the client sent, in name order
};

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello avatar", "image/jpeg");
    });
    server_.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(binaryBody(), "application/octet-stream");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<html>not here</html>", "text/html");
    });
    server_.Get("/large", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(300 * 1024, 'x'), "application/octet-stream");
    });
    server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/ok");
    });
    // Announces 10000 bytes, sends 3000 and drops the connection.
    server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(10000, "application/octet-stream",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset >= 3000) return false;
                                 sink.write(std::string(3000, 'b').data(), 3000);
                                 return true;
                               });
    });
    // Never says anything until the client has given up.
    server_.Get("/silent", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(2500ms);
      res.set_content("too late", "text/plain");
    });
    // Recorded before the handler answers, so it is there once the download returns.
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      const std::lock_guard lock(mutex_);
      seen_.target = req.target;
      seen_.version = req.version;
      seen_.userAgent = req.get_header_value("User-Agent");
      seen_.accept = req.get_header_value("Accept");
      seen_.cookie = req.get_header_value("Cookie");
      seen_.host = req.get_header_value("Host");
      seen_.headerNames.clear();
      for (const auto& [name, value] : req.headers) {
        // httplib files the peer's address among the headers.
        if (name.rfind("REMOTE_", 0) != 0 && name.rfind("LOCAL_", 0) != 0) {
          seen_.headerNames.push_back(name);
        }
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }

  void TearDown() override {
    server_.stop();
    thread_.join();
  }

  Text url(const std::string& path) const {
    return Text("http://127.0.0.1:" + std::to_string(port_) + path);
  }

  Seen seen() {
    const std::lock_guard lock(mutex_);
    return seen_;
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  Seen seen_;
};

TEST_F(DownloadTest, ReturnsTheBodyOfAnyStatus) {
  struct Row {
    const char* path;
    std::string expected;
  };
  const Row rows[] = {
      {"/ok", "hello avatar"},
      {"/binary", binaryBody()},
      {"/missing", "<html>not here</html>"},  // an error page is a body like any other
      {"/large", std::string(300 * 1024, 'x')},
      {"/moved", "hello avatar"},               // redirects are followed
      {"/ok#fragment", "hello avatar"},         // the fragment is never sent
      {"/broken", std::string(3000, 'b')},      // what arrived before the connection broke
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(downloadBytes(url(row.path)).str(), row.expected);
  }
}

TEST_F(DownloadTest, SendsAnOldFashionedPlainGet) {
  ASSERT_EQ(downloadBytes(url("/ok#part")).str(), "hello avatar");
  const Seen request = seen();
  EXPECT_EQ(request.target, "/ok");
  EXPECT_EQ(request.version, "HTTP/1.0");
  EXPECT_EQ(request.userAgent, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  EXPECT_EQ(request.accept, "*/*");
  EXPECT_EQ(request.cookie, "");
  EXPECT_EQ(request.host, "127.0.0.1:" + std::to_string(port_));
  // No cookie, no cache or connection headers, nothing else of the client's own.
  EXPECT_EQ(request.headerNames, (std::vector<std::string>{"Accept", "Host", "User-Agent"}));
}

TEST_F(DownloadTest, IgnoresTheEnvironmentsProxy) {
  // A proxy that nobody listens on: a client that used it would get nothing.
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  setenv("HTTP_PROXY", "http://127.0.0.1:9", 1);
  const Bytes body = downloadBytes(url("/ok"));
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
  EXPECT_EQ(body.str(), "hello avatar");
}

TEST_F(DownloadTest, NothingArrivedGivesEmptyBytes) {
  ExchangeLimits limits;
  limits.connectSeconds = 2;
  limits.stallSeconds = 1;
  const ScopedLimitsForTest shortLimits(limits);
  const std::string closedPort = [] {
    httplib::Server probe;
    const int port = probe.bind_to_any_port("127.0.0.1");
    return std::to_string(port);  // closed again when probe goes
  }();
  struct Row {
    const char* what;
    Text url;
  };
  const Row rows[] = {
      {"connection refused", Text("http://127.0.0.1:" + closedPort + "/ok")},
      {"host that does not exist", Text("http://avatars.invalid/ok")},
      {"server silent past the stall limit", url("/silent")},
      {"not a URL", Text("no scheme here")},
      {"empty URL", Text()},
      {"scheme other than http and https", Text("file:///etc/hostname")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_TRUE(downloadBytes(row.url).empty());
  }
  // The shared caches are still good after every kind of failure.
  EXPECT_EQ(downloadBytes(url("/ok")).str(), "hello avatar");
}

class HttpsDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service_.start()); }
  Text avatarUrl(const std::string& name) const {
    return Text("https://" + service_.imageHost() + "/steamcommunity/public/images/avatars/" + name);
  }
  StatsServiceOptions options_ = StatsServiceOptions::forBuild();
  StatsService service_{options_};
};

TEST_F(HttpsDownloadTest, TrustsTheProcessSetting) {
  const Text jpeg = avatarUrl("fe/fef49e7fa7e1997310d705b2a6158ff8dc1cdfeb_full.jpg");
  setTrustedCaFile(options_.certFile);
  const Bytes trusted = downloadBytes(jpeg);
  ASSERT_GT(trusted.size(), 2);
  EXPECT_EQ(trusted.str().substr(0, 2), "\xFF\xD8");  // a JPEG

  // Without a bundle the system store does not know the throw-away certificate.
  setTrustedCaFile("");
  EXPECT_TRUE(downloadBytes(jpeg).empty());

  const std::vector<tools::RecordedRequest> requests = service_.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_TRUE(requests.back().secure);
  EXPECT_EQ(requests.back().version, "HTTP/1.0");
}

TEST_F(HttpsDownloadTest, UnknownAvatarGivesTheErrorPage) {
  setTrustedCaFile(options_.certFile);
  const Bytes page = downloadBytes(avatarUrl("00/0000000000000000000000000000000000000000_full.jpg"));
  setTrustedCaFile("");
  EXPECT_NE(page.str().find("404 Not Found"), std::string::npos);
}

// An https download follows a redirect to another https page, but never down to plain
// http; a plain download may still go up to https.
TEST_F(HttpsDownloadTest, RedirectsNeverLeaveHttps) {
  std::atomic<int> plainHits{0};
  httplib::Server plain;
  plain.Get("/page", [&](const httplib::Request&, httplib::Response& res) {
    ++plainHits;
    res.set_content("plain page", "text/plain");
  });
  const int plainPort = plain.bind_to_any_port("127.0.0.1");
  std::thread plainThread([&] { plain.listen_after_bind(); });

  httplib::SSLServer secure(options_.certFile.c_str(), options_.keyFile.c_str());
  int securePort = 0;
  secure.Get("/down", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://127.0.0.1:" + std::to_string(plainPort) + "/page");
  });
  secure.Get("/across", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("https://127.0.0.1:" + std::to_string(securePort) + "/final");
  });
  secure.Get("/final", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secure page", "text/plain");
  });
  securePort = secure.bind_to_any_port("127.0.0.1");
  std::thread secureThread([&] { secure.listen_after_bind(); });

  const std::string secureBase = "https://127.0.0.1:" + std::to_string(securePort);
  setTrustedCaFile(options_.certFile);
  EXPECT_EQ(downloadBytes(Text(secureBase + "/across")).str(), "secure page");
  EXPECT_EQ(downloadBytes(Text(secureBase + "/down")).str().find("plain page"), std::string::npos);
  setTrustedCaFile("");
  EXPECT_EQ(plainHits.load(), 0);

  plain.stop();
  secure.stop();
  plainThread.join();
  secureThread.join();
}

}  // namespace
}  // namespace larkbox
