// A bare TCP server on 127.0.0.1 for the tests, started inside the test process on a
// port the system picks: it records every request byte for byte and lets each test
// write exactly the answer it needs (or none at all). The same code runs on Linux and,
// built for Windows, under Wine. tests/web/test_servers.h builds on it.
#pragma once

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace larkbox::testing {

#if defined(_WIN32)
using Socket = SOCKET;
inline constexpr Socket kNoSocket = INVALID_SOCKET;
inline void closeSocket(Socket socket) { ::closesocket(socket); }
inline void shutdownWriting(Socket socket) { ::shutdown(socket, SD_SEND); }
inline void shutdownBoth(Socket socket) { ::shutdown(socket, SD_BOTH); }
inline bool waitReadable(Socket socket, int milliseconds) {
  WSAPOLLFD entry{socket, POLLIN, 0};
  return ::WSAPoll(&entry, 1, milliseconds) > 0;
}
inline constexpr int kSendFlags = 0;
#else
using Socket = int;
inline constexpr Socket kNoSocket = -1;
inline void closeSocket(Socket socket) { ::close(socket); }
inline void shutdownWriting(Socket socket) { ::shutdown(socket, SHUT_WR); }
inline void shutdownBoth(Socket socket) { ::shutdown(socket, SHUT_RDWR); }
inline bool waitReadable(Socket socket, int milliseconds) {
  pollfd entry{socket, POLLIN, 0};
  return ::poll(&entry, 1, milliseconds) > 0;
}
inline constexpr int kSendFlags = MSG_NOSIGNAL;
#endif

// Winsock must be started once in a process before any socket call.
inline void startSockets() {
#if defined(_WIN32)
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  static_cast<void>(started);
#endif
}

// Writes all bytes; false once the peer has gone, or has taken nothing for a minute (longer than
// any limit of an exchange): a client that stopped reading without closing must not hold a test
// server (under Wine, shutting a socket down does not wake a send blocked on it), so the socket
// does not block while it is written.
inline bool sendBytes(Socket socket, std::string_view bytes) {
#if defined(_WIN32)
  u_long nonBlocking = 1;
  ::ioctlsocket(socket, FIONBIO, &nonBlocking);
  const auto wouldBlock = [] { return ::WSAGetLastError() == WSAEWOULDBLOCK; };
  const auto writable = [socket] {
    WSAPOLLFD entry{socket, POLLOUT, 0};
    return ::WSAPoll(&entry, 1, 60000) > 0;
  };
  constexpr int kFlags = kSendFlags;
#else
  const auto wouldBlock = [] { return errno == EAGAIN || errno == EWOULDBLOCK; };
  const auto writable = [socket] {
    pollfd entry{socket, POLLOUT, 0};
    return ::poll(&entry, 1, 60000) > 0;
  };
  constexpr int kFlags = kSendFlags | MSG_DONTWAIT;
#endif
  bool whole = true;
  while (!bytes.empty()) {
    const int piece = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
    const auto sent = ::send(socket, bytes.data(), piece, kFlags);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent == 0 || !wouldBlock() || !writable()) {
      whole = false;
      break;
    }
  }
#if defined(_WIN32)
  u_long blocking = 0;
  ::ioctlsocket(socket, FIONBIO, &blocking);
#endif
  return whole;
}

// Writes all bytes, giving up quietly when the peer has gone.
inline void sendAll(Socket socket, std::string_view bytes) {
  static_cast<void>(sendBytes(socket, bytes));
}

// A socket on 127.0.0.1 connected to port, or kNoSocket.
inline Socket connectToLoopback(int port) {
  startSockets();
  const Socket socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket == kNoSocket) return kNoSocket;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<unsigned short>(port));
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closeSocket(socket);
    return kNoSocket;
  }
  return socket;
}

// Reads one request from a connection: until the blank line, then the body its
// Content-Length announces. Gives up, with what it has, when no byte comes for
// quietMilliseconds (0: waits as long as it takes), when stop is set, or when the peer
// closes (then *closed is set).
inline std::string readHttpRequest(Socket socket, int quietMilliseconds,
                                   const std::atomic<bool>& stop, bool* closed = nullptr) {
  const auto contentLength = [](std::string head) -> std::size_t {
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t at = head.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::stoul(head.substr(at + 17));
  };
  std::string bytes;
  std::size_t wanted = std::string::npos;
  char buffer[4096];
  while (bytes.size() < wanted && !stop) {
    if (!waitReadable(socket, quietMilliseconds > 0 ? quietMilliseconds : 50)) {
      if (quietMilliseconds > 0) break;
      continue;
    }
    const auto got = ::recv(socket, buffer, sizeof buffer, 0);
    if (got <= 0) {
      if (closed != nullptr) *closed = true;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    const std::size_t end = bytes.find("\r\n\r\n");
    if (wanted == std::string::npos && end != std::string::npos) {
      wanted = end + 4 + contentLength(bytes.substr(0, end));
    }
  }
  return bytes;
}

// A TCP server on 127.0.0.1 that takes one connection at a time, or each on a thread of
// its own (EachOnItsOwn, for a stand-in that holds one answer back while it gives
// others). For each it reads one request (the header block and a body as long as its
// Content-Length says), records the bytes, and hands the socket to the test's answer
// function. The connection is closed afterwards unless the function returns Hold,
// which keeps it open and silent until the server stops.
class RawTestServer final {
 public:
  enum class After { Close, Hold };
  enum class Connections { OneAtATime, EachOnItsOwn };
  using Answer = std::function<After(Socket socket, const std::string& request)>;

  explicit RawTestServer(Answer answer, Connections connections = Connections::OneAtATime)
      : answer_(std::move(answer)), connections_(connections) {
    startSockets();
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~RawTestServer() {
    stopping_ = true;
    {
      // An answer still writing (an endless body to a client that keeps reading)
      // ends when its connection does.
      std::lock_guard lock(mutex_);
      for (const Socket socket : answering_) shutdownBoth(socket);
    }
    thread_.join();
    for (std::thread& connection : connectionThreads_) connection.join();
    for (const Socket socket : held_) closeSocket(socket);
    closeSocket(listener_);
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
      if (!waitReadable(listener_, 20)) continue;
      const Socket socket = ::accept(listener_, nullptr, nullptr);
      if (socket == kNoSocket) continue;
      if (connections_ == Connections::OneAtATime) {
        serveOne(socket);
      } else {
        connectionThreads_.emplace_back([this, socket] { serveOne(socket); });
      }
    }
  }

  void serveOne(Socket socket) {
    const std::string request = readRequest(socket);
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      answering_.push_back(socket);
    }
    const After after = answer_(socket, request);
    std::lock_guard lock(mutex_);
    answering_.erase(std::find(answering_.begin(), answering_.end(), socket));
    if (after == After::Hold) {
      held_.push_back(socket);
    } else {
      shutdownWriting(socket);
      closeSocket(socket);
    }
  }

  // Gives up after a quiet second so that a test never hangs here.
  std::string readRequest(Socket socket) { return readHttpRequest(socket, 1000, stopping_); }

  Answer answer_;
  Connections connections_;
  Socket listener_ = kNoSocket;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::vector<std::thread> connectionThreads_;
  std::vector<Socket> held_;
  mutable std::mutex mutex_;
  std::vector<Socket> answering_;
  std::vector<std::string> requests_;
};

}  // namespace larkbox::testing
