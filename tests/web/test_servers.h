// Servers on 127.0.0.1 for the web tests, started inside the test process on a port
// the system picks.
//
// HttpTestServer wraps a cpp-httplib server (plain or TLS) running in its own thread.
// RawTestServer is a bare TCP server that records every request byte for byte and
// lets each test write exactly the answer it needs (or none at all).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <httplib.h>

namespace larkbox::testing {

// A cpp-httplib server listening on 127.0.0.1 until the object goes away.
template <typename Server>
class HttpTestServer final {
 public:
  template <typename... Args>
  explicit HttpTestServer(Args&&... args) : server_(std::forward<Args>(args)...) {}
  ~HttpTestServer() { stop(); }

  Server& operator*() { return server_; }
  Server* operator->() { return &server_; }

  // Call after the handlers are registered.
  void start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  int port() const { return port_; }
  std::string url(std::string_view path) const {
    return std::string(kScheme) + "127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

 private:
  static constexpr std::string_view kScheme =
      std::is_same_v<Server, httplib::Server> ? "http://" : "https://";
  Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Writes all bytes, giving up quietly when the peer has gone.
inline void sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
}

// A TCP server on 127.0.0.1 that takes one connection at a time. For each it reads
// one request (the header block and a body as long as its Content-Length says),
// records the bytes, and hands the socket to the test's answer function. The
// connection is closed afterwards unless the function returns Hold, which keeps it
// open and silent until the server stops.
class RawTestServer final {
 public:
  enum class After { Close, Hold };
  using Answer = std::function<After(int fd, const std::string& request)>;

  explicit RawTestServer(Answer answer) : answer_(std::move(answer)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listenFd_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~RawTestServer() {
    stopping_ = true;
    thread_.join();
    for (const int fd : held_) ::close(fd);
    ::close(listenFd_);
  }
  RawTestServer(const RawTestServer&) = delete;
  RawTestServer& operator=(const RawTestServer&) = delete;

  int port() const { return port_; }
  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void serve() {
    while (!stopping_) {
      pollfd waiting{listenFd_, POLLIN, 0};
      if (::poll(&waiting, 1, 20) <= 0) continue;
      const int fd = ::accept(listenFd_, nullptr, nullptr);
      if (fd < 0) continue;
      const std::string request = readRequest(fd);
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      if (answer_(fd, request) == After::Hold) {
        held_.push_back(fd);
      } else {
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
      }
    }
  }

  // Reads until the blank line and then the announced body; gives up after a quiet
  // second so that a test never hangs here.
  std::string readRequest(int fd) {
    std::string bytes;
    size_t wanted = std::string::npos;
    char buffer[4096];
    while (bytes.size() < wanted && !stopping_) {
      pollfd readable{fd, POLLIN, 0};
      if (::poll(&readable, 1, 1000) <= 0) break;
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      bytes.append(buffer, static_cast<size_t>(got));
      const size_t end = bytes.find("\r\n\r\n");
      if (wanted == std::string::npos && end != std::string::npos) {
        wanted = end + 4 + contentLength(bytes.substr(0, end));
      }
    }
    return bytes;
  }

  static size_t contentLength(std::string head) {
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = head.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return static_cast<size_t>(std::stoul(head.substr(at + 17)));
  }

  Answer answer_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::vector<int> held_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

}  // namespace larkbox::testing
