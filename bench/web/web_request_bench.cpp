// Throughput of webRequest on large bodies from a loopback server, against curl's own
// command line ("curl -s -o /dev/null URL") fetching the same bodies from the same
// server in the same run.
//
// Prints, per body size, the median time and throughput of both and their ratio, and
// the cost of 64 MiB over 8 MiB for webRequest (a growing buffer that copied itself on
// every append would show here as far more than 8).
//
// The whole comparison runs twice. First with the allocator as the program has it:
// glibc then recycles freed 8 MiB blocks but hands every 64 MiB body fresh pages from
// the kernel, whose first touch is the largest single cost on some virtual machines.
// Then with glibc told to keep freed memory (mallopt, in this benchmark only), which
// takes the kernel's page cost out and leaves the cost of receiving and storing bytes,
// where a quadratic append would show.
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/web/test_servers.h"
#include "web/exchange_limits.h"
#include "web/web_request.h"

extern char** environ;

namespace {

using larkbox::testing::RawTestServer;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 9;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One run of the curl command line; the time includes starting the process, as a user
// of the command line would see it.
double timeCurlCommand(const std::string& url) {
  std::vector<std::string> args = {"curl", "-s", "-o", "/dev/null", url};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start curl\n");
    std::exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = secondsSince(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "curl failed\n");
    std::exit(1);
  }
  return seconds;
}

double timeWebRequest(const std::string& url, size_t expectedSize) {
  const Clock::time_point start = Clock::now();
  larkbox::WebRequest request;
  request.url = larkbox::Text(url);
  const larkbox::Bytes body = larkbox::webRequest(request).body;
  const double seconds = secondsSince(start);
  if (static_cast<size_t>(body.size()) != expectedSize) {
    std::fprintf(stderr, "webRequest got %d bytes, expected %zu\n", body.size(), expectedSize);
    std::exit(1);
  }
  return seconds;
}

struct Result {
  double webSeconds;
  double curlSeconds;
};

Result measure(size_t bodyBytes) {
  const std::string response =
      "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
      "Content-Length: " +
      std::to_string(bodyBytes) + "\r\nConnection: close\r\n\r\n" + std::string(bodyBytes, 'b');
  RawTestServer server([&response](int fd, const std::string&) {
    larkbox::testing::sendAll(fd, response);
    return RawTestServer::After::Close;
  });
  const std::string url = server.url("/body");

  timeWebRequest(url, bodyBytes);  // warm-up: page cache, first curl handle, code paths
  timeCurlCommand(url);
  std::vector<double> web;
  std::vector<double> curl;
  for (int run = 0; run < kRuns; ++run) {  // interleaved, so both see the same machine load
    web.push_back(timeWebRequest(url, bodyBytes));
    curl.push_back(timeCurlCommand(url));
  }
  return {median(web), median(curl)};
}

void compare(const char* title) {
  std::printf("\n%s\n", title);
  std::printf("%8s %12s %14s %12s %14s %18s\n", "body", "webRequest", "webRequest", "curl CLI",
              "curl CLI", "throughput ratio");
  std::vector<Result> results;
  for (const size_t mib : {size_t{8}, size_t{64}}) {
    const Result result = measure(mib * 1024 * 1024);
    results.push_back(result);
    const double webRate = static_cast<double>(mib) / result.webSeconds;
    const double curlRate = static_cast<double>(mib) / result.curlSeconds;
    std::printf("%5zu MiB %10.1f ms %9.0f MiB/s %10.1f ms %9.0f MiB/s %17.2fx\n", mib,
                result.webSeconds * 1000, webRate, result.curlSeconds * 1000, curlRate,
                webRate / curlRate);
  }
  std::printf("webRequest cost 64 MiB / 8 MiB: %.2f (linear is 8)\n",
              results[1].webSeconds / results[0].webSeconds);
  std::printf("curl CLI   cost 64 MiB / 8 MiB: %.2f\n",
              results[1].curlSeconds / results[0].curlSeconds);
}

}  // namespace

int main() {
  // The bodies here are far larger than any answer the program expects, so the body
  // limit is raised for this benchmark only.
  larkbox::ExchangeLimits limits;
  limits.maxBodyBytes = std::size_t{128} * 1024 * 1024;
  const larkbox::ScopedLimitsForTest largeBodies(limits);
  std::printf("webRequest against `curl -s -o /dev/null` on 127.0.0.1, median of %d runs\n", kRuns);
  compare("1. allocator as the program has it");
  mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
  compare("2. allocator keeping freed memory (benchmark only)");
  return 0;
}
