// Servers on 127.0.0.1 for the web and download tests, started inside the test process
// on a port the system picks. The same code runs on Linux and, built for Windows, under
// Wine.
//
// RawTestServer is a bare TCP server that records every request byte for byte and lets
// each test write exactly the answer it needs (or none at all); byPath() answers by the
// request's path with canned responses. TlsFront puts TLS in front of such a server,
// through larkbox-tls-front (a program of the test set-up), so that HTTPS tests check
// the same recorded bytes.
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
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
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

// Writes all bytes; false once the peer has gone.
inline bool sendBytes(Socket socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const int piece = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
    const auto sent = ::send(socket, bytes.data(), piece, kSendFlags);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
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

// A TCP server on 127.0.0.1 that takes one connection at a time. For each it reads
// one request (the header block and a body as long as its Content-Length says),
// records the bytes, and hands the socket to the test's answer function. The
// connection is closed afterwards unless the function returns Hold, which keeps it
// open and silent until the server stops.
class RawTestServer final {
 public:
  enum class After { Close, Hold };
  using Answer = std::function<After(Socket socket, const std::string& request)>;

  explicit RawTestServer(Answer answer) : answer_(std::move(answer)) {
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
      if (answering_ != kNoSocket) shutdownBoth(answering_);
    }
    thread_.join();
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
      const std::string request = readRequest(socket);
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        answering_ = socket;
      }
      const After after = answer_(socket, request);
      {
        std::lock_guard lock(mutex_);
        answering_ = kNoSocket;
      }
      if (after == After::Hold) {
        held_.push_back(socket);
      } else {
        shutdownWriting(socket);
        closeSocket(socket);
      }
    }
  }

  // Reads until the blank line and then the announced body; gives up after a quiet
  // second so that a test never hangs here.
  std::string readRequest(Socket socket) {
    std::string bytes;
    std::size_t wanted = std::string::npos;
    char buffer[4096];
    while (bytes.size() < wanted && !stopping_) {
      if (!waitReadable(socket, 1000)) break;
      const auto got = ::recv(socket, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
      const std::size_t end = bytes.find("\r\n\r\n");
      if (wanted == std::string::npos && end != std::string::npos) {
        wanted = end + 4 + contentLength(bytes.substr(0, end));
      }
    }
    return bytes;
  }

  static std::size_t contentLength(std::string head) {
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t at = head.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return static_cast<std::size_t>(std::stoul(head.substr(at + 17)));
  }

  Answer answer_;
  Socket listener_ = kNoSocket;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::vector<Socket> held_;
  mutable std::mutex mutex_;
  Socket answering_ = kNoSocket;
  std::vector<std::string> requests_;
};

// A whole HTTP/1.1 response that closes the connection: the status line, the given
// header lines, Content-Length and "Connection: close", and the body.
inline std::string httpResponse(int status, std::string_view reason,
                                const std::vector<std::string>& headerLines,
                                std::string_view body) {
  std::string response = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  for (const std::string& line : headerLines) response += line + "\r\n";
  response += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  response += body;
  return response;
}

// The header lines of a recorded request, in the order they crossed the wire.
inline std::vector<std::string> headerLines(const std::string& request) {
  std::vector<std::string> lines;
  const std::size_t end = request.find("\r\n\r\n");
  std::size_t start = request.find("\r\n") + 2;
  while (start < end) {
    const std::size_t next = request.find("\r\n", start);
    lines.push_back(request.substr(start, next - start));
    start = next + 2;
  }
  return lines;
}

// The request line's target of a recorded request ("/path?query").
inline std::string requestTarget(const std::string& request) {
  const std::size_t start = request.find(' ');
  if (start == std::string::npos) return std::string();
  const std::size_t end = request.find(' ', start + 1);
  return request.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// The value of the first header line of that name (any case) in a recorded request,
// or the empty text.
inline std::string headerValue(const std::string& request, std::string_view name) {
  const std::size_t end = request.find("\r\n\r\n");
  std::size_t start = request.find("\r\n");
  while (start != std::string::npos && start < end) {
    start += 2;
    const std::size_t next = request.find("\r\n", start);
    const std::string line = request.substr(start, next - start);
    if (line.size() > name.size() && line[name.size()] == ':') {
      bool same = true;
      for (std::size_t i = 0; i < name.size() && same; ++i) {
        same = std::tolower(static_cast<unsigned char>(line[i])) ==
               std::tolower(static_cast<unsigned char>(name[i]));
      }
      if (same) {
        const std::size_t value = line.find_first_not_of(' ', name.size() + 1);
        return value == std::string::npos ? std::string() : line.substr(value);
      }
    }
    start = next;
  }
  return std::string();
}

// A response made for one request.
using Route = std::function<std::string(const std::string& request)>;

// A route that always gives the same response.
inline Route respond(std::string response) {
  return [response = std::move(response)](const std::string&) { return response; };
}

// An answer that picks the response by the request's path (the target without its
// query); a path it does not know gets a 404 page.
inline RawTestServer::Answer byPath(std::map<std::string, Route> routes) {
  return [routes = std::move(routes)](Socket socket, const std::string& request) {
    const std::string target = requestTarget(request);
    const auto route = routes.find(target.substr(0, target.find('?')));
    sendAll(socket, route != routes.end()
                        ? route->second(request)
                        : httpResponse(404, "Not Found", {}, "<html>404 Not Found</html>"));
    return RawTestServer::After::Close;
  };
}

// A TLS port in front of a plain test server. The test set-up starts
// larkbox-tls-front and names the file with its control port in the environment
// variable LARKBOX_TLS_FRONT_PORT_FILE; the front terminates TLS with the tests'
// throw-away certificate (CN and subject alternative name 127.0.0.1) and relays the
// bytes to the server. The TLS port closes when the object goes.
class TlsFront final {
 public:
  explicit TlsFront(int backendPort) {
    const char* portFile = std::getenv("LARKBOX_TLS_FRONT_PORT_FILE");
    if (portFile == nullptr) return;
    int controlPort = 0;
    std::ifstream(portFile) >> controlPort;
    control_ = controlPort > 0 ? connectToLoopback(controlPort) : kNoSocket;
    if (control_ == kNoSocket) return;
    sendAll(control_, "forward " + std::to_string(backendPort) + "\n");
    std::string reply;
    char c = 0;
    while (reply.size() < 16 && waitReadable(control_, 10000) && ::recv(control_, &c, 1, 0) == 1 &&
           c != '\n') {
      reply += c;
    }
    port_ = std::atoi(reply.c_str());
  }
  ~TlsFront() {
    if (control_ != kNoSocket) closeSocket(control_);
  }
  TlsFront(const TlsFront&) = delete;
  TlsFront& operator=(const TlsFront&) = delete;

  // False when the front could not be reached: the test is not run through CTest.
  bool ready() const { return port_ > 0; }
  int port() const { return port_; }
  std::string url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

 private:
  Socket control_ = kNoSocket;
  int port_ = 0;
};

inline constexpr char kNoTlsFront[] =
    "larkbox-tls-front is not running: run the test through ctest, which starts it";

// Sets an environment variable for the lifetime of the object, then removes it.
class ScopedEnvironmentVariable final {
 public:
  ScopedEnvironmentVariable(std::string name, const std::string& value) : name_(std::move(name)) {
#if defined(_WIN32)
    ::_putenv_s(name_.c_str(), value.c_str());
#else
    ::setenv(name_.c_str(), value.c_str(), 1);
#endif
  }
  ~ScopedEnvironmentVariable() {
#if defined(_WIN32)
    ::_putenv_s(name_.c_str(), "");
#else
    ::unsetenv(name_.c_str());
#endif
  }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
};

}  // namespace larkbox::testing
