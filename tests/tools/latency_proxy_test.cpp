// The latency proxy against a plain TCP server on 127.0.0.1: bytes pass both ways
// unchanged and in order, an end of stream is passed on, and every accepted
// connection is counted. How long a round trip takes through it is a measure
// (bench/tools/latency_proxy_bench), not a test.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_servers.h"
#include "tools/latency_proxy/latency_proxy.h"

namespace larkbox {
namespace {

using testing::closeSocket;
using testing::connectToLoopback;
using testing::Socket;

// Reads until the peer ends its stream (or a quiet 5 s).
std::string readToEnd(Socket socket) {
  std::string bytes;
  char buffer[65536];
  while (testing::waitReadable(socket, 5000)) {
    const auto got = ::recv(socket, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// A server that takes connections one after another, reads each to its end, then
// answers with its own bytes and closes: what a connection brought is recorded.
class TargetServer final {
 public:
  explicit TargetServer(std::string answer) : answer_(std::move(answer)) {
    server_ = std::make_unique<testing::RawTestServer>(
        [this](Socket socket, const std::string& firstBytes) {
          const std::string rest = readToEnd(socket);
          {
            const std::lock_guard lock(mutex_);
            received_.push_back(firstBytes + rest);
          }
          testing::sendAll(socket, answer_);
          return testing::RawTestServer::After::Close;
        });
  }
  int port() const { return server_->port(); }
  std::vector<std::string> received() const {
    const std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  std::string answer_;
  mutable std::mutex mutex_;
  std::vector<std::string> received_;
  std::unique_ptr<testing::RawTestServer> server_;
};

std::string randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

tools::LatencyProxyOptions towards(int port) {
  tools::LatencyProxyOptions options;
  options.targetPort = port;
  options.roundTrip = std::chrono::milliseconds(20);
  return options;
}

TEST(LatencyProxy, BytesPassUnchangedBothWaysAndConnectionsAreCounted) {
  // Several MiB each way: more than one read, and more than the socket buffers hold.
  const std::string answer = randomBytes(3 << 20, 1);
  TargetServer target(answer);
  tools::LatencyProxy proxy(towards(target.port()));
  std::vector<int> counted;
  proxy.onAccepted([&counted](int count) { counted.push_back(count); });
  ASSERT_TRUE(proxy.start());
  EXPECT_EQ(proxy.connectionsAccepted(), 0);

  for (unsigned connection = 0; connection < 2; ++connection) {
    SCOPED_TRACE(connection);
    // The server reads the request's head first (RawTestServer), so it starts with one.
    const std::string sent = "HEAD\r\n\r\n" + randomBytes(5 << 20, 2 + connection);
    const Socket client = connectToLoopback(proxy.port());
    ASSERT_NE(client, testing::kNoSocket);
    std::thread writer([&] {
      testing::sendAll(client, sent);
      testing::shutdownWriting(client);  // the end of the stream goes through too
    });
    const std::string got = readToEnd(client);
    writer.join();
    closeSocket(client);
    EXPECT_TRUE(got == answer) << got.size() << " bytes";
    ASSERT_EQ(target.received().size(), connection + 1);
    EXPECT_TRUE(target.received()[connection] == sent) << target.received()[connection].size();
  }
  EXPECT_EQ(proxy.connectionsAccepted(), 2);
  proxy.stop();
  EXPECT_EQ(counted, (std::vector<int>{1, 2}));
}

TEST(LatencyProxy, ATargetThatRefusesEndsTheConnectionAndItIsCountedAllTheSame) {
  int closedPort = 0;
  {
    TargetServer gone("");
    closedPort = gone.port();
  }
  tools::LatencyProxy proxy(towards(closedPort));
  ASSERT_TRUE(proxy.start());
  const Socket client = connectToLoopback(proxy.port());
  ASSERT_NE(client, testing::kNoSocket);
  EXPECT_EQ(readToEnd(client), "");
  closeSocket(client);
  EXPECT_EQ(proxy.connectionsAccepted(), 1);

  tools::LatencyProxyOptions unknown = towards(80);
  unknown.targetHost = "no-such-host.invalid";
  EXPECT_FALSE(tools::LatencyProxy(unknown).start());
}

}  // namespace
}  // namespace larkbox
