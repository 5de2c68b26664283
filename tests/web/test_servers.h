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

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/web/raw_test_server.h"
#include "web/tls_trust.h"

namespace larkbox::testing {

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

// "127.0.0.1:<port>" of a port that refuses connections: a server that has stopped.
inline std::string stoppedHost() {
  int port = 0;
  {
    const RawTestServer stopped(
        [](Socket, const std::string&) { return RawTestServer::After::Close; });
    port = stopped.port();
  }
  return "127.0.0.1:" + std::to_string(port);
}

// A host that takes connections and never says a word: a TLS handshake with it ends
// only by the client's time-out.
class SilentHost final {
 public:
  std::string host() const { return "127.0.0.1:" + std::to_string(server_.port()); }

 private:
  RawTestServer server_{[](Socket, const std::string&) { return RawTestServer::After::Hold; },
                        RawTestServer::Connections::EachOnItsOwn};
};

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

// Sets the process's CA bundle (web/tls_trust.h) for the lifetime of the object, then
// puts the one before back.
class TrustedCaFileGuard final {
 public:
  explicit TrustedCaFileGuard(std::string path) : saved_(trustedCaFile()) {
    setTrustedCaFile(std::move(path));
  }
  ~TrustedCaFileGuard() { setTrustedCaFile(saved_); }
  TrustedCaFileGuard(const TrustedCaFileGuard&) = delete;
  TrustedCaFileGuard& operator=(const TrustedCaFileGuard&) = delete;

 private:
  std::string saved_;
};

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
