// larkbox-tls-front: puts TLS in front of the tests' plain servers on 127.0.0.1.
//
// The web tests keep their servers inside the test process, where each test writes
// the exact bytes it needs and records what arrived. For HTTPS a test asks this
// program, over a control connection, for a TLS port in front of one of its plain
// ports; the program terminates TLS with the throw-away certificate and relays the
// bytes both ways. So the same test code serves HTTPS on Linux and under Wine, where
// the Windows test process has no TLS server library of its own.
//
//   larkbox-tls-front --cert CERT.pem --key KEY.pem --port-file FILE [--idle-exit SECONDS]
//
// It listens for control connections on a port of the system's choice, written to
// FILE once it is ready. A control connection sends "forward <port>\n" and gets
// "<tls port>\n" back; the TLS port stays open, and its relayed connections stay up,
// while the control connection is open. The program exits after SIGTERM, or once no
// control connection has been open for the idle time (so it never outlives a test
// run whose clean-up did not happen).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> stopping{false};
std::atomic<int> openControls{0};
std::mutex idleLock;
Clock::time_point lastControlClosed = Clock::now();

struct SslDeleter {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// A socket that closes itself.
class Socket final {
 public:
  explicit Socket(int fd = -1) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A listening socket on 127.0.0.1 and a port of the system's choice.
int listenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

int connectToLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool sendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

// Waits until fd is readable or `forward` is over; false when it is over.
bool waitReadable(int fd, const std::atomic<bool>& over) {
  while (!over && !stopping) {
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, 100);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
  return false;
}

// One relayed connection: TLS with the client, plain bytes with the test's server. The
// server is connected only when the first request bytes arrive: a client may finish
// the TLS handshake and only then refuse the certificate (Wine's WinINet does), and
// such a client must never reach the server.
void relay(int clientFd, int backendPort, SSL_CTX* context,
           std::shared_ptr<std::atomic<bool>> over) {
  const Socket client(clientFd);
  const timeval handshakeTime{10, 0};
  ::setsockopt(clientFd, SOL_SOCKET, SO_RCVTIMEO, &handshakeTime, sizeof handshakeTime);
  const std::unique_ptr<SSL, SslDeleter> ssl(SSL_new(context));
  if (!ssl || SSL_set_fd(ssl.get(), clientFd) != 1 || SSL_accept(ssl.get()) != 1) return;
  const timeval noTimeout{0, 0};
  ::setsockopt(clientFd, SOL_SOCKET, SO_RCVTIMEO, &noTimeout, sizeof noTimeout);

  char buffer[16384];
  int backendFd = -1;
  std::unique_ptr<Socket> backend;
  bool clientOpen = true;
  while (!*over && !stopping) {
    pollfd fds[2] = {{clientFd, static_cast<short>(clientOpen ? POLLIN : 0), 0},
                     {backendFd, POLLIN, 0}};
    const bool buffered = clientOpen && SSL_pending(ssl.get()) > 0;
    if (!buffered && ::poll(fds, backendFd >= 0 ? 2 : 1, 100) <= 0) continue;
    if (buffered || (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const int got = SSL_read(ssl.get(), buffer, sizeof buffer);
      if (got > 0 && backendFd < 0) {
        backend = std::make_unique<Socket>(connectToLoopback(backendPort));
        backendFd = backend->get();
        if (backendFd < 0) break;
      }
      if (got > 0) {
        if (!sendAll(backendFd, buffer, static_cast<size_t>(got))) break;
      } else if (backendFd < 0) {
        break;  // gone before it asked for anything
      } else {
        // The client is done sending: let the server see the end of the request.
        clientOpen = false;
        ::shutdown(backendFd, SHUT_WR);
      }
    }
    if (backendFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t got = ::recv(backendFd, buffer, sizeof buffer, 0);
      if (got <= 0) {
        SSL_shutdown(ssl.get());  // the server closed: so does the TLS side
        break;
      }
      if (SSL_write(ssl.get(), buffer, static_cast<int>(got)) <= 0) break;
    }
  }
}

// One control connection: "forward <port>\n" in, "<tls port>\n" out, then a TLS port
// that lives until the control connection closes.
void control(int controlFd, SSL_CTX* context) {
  const Socket controlSocket(controlFd);
  ++openControls;
  std::string line;
  char c = 0;
  while (line.size() < 64 && ::recv(controlFd, &c, 1, 0) == 1 && c != '\n') line += c;
  int backendPort = 0;
  int tlsPort = 0;
  const Socket listener(
      std::sscanf(line.c_str(), "forward %d", &backendPort) == 1 ? listenOnLoopback(tlsPort) : -1);
  const std::string reply = listener.get() >= 0 ? std::to_string(tlsPort) + "\n" : "error\n";
  sendAll(controlFd, reply.data(), reply.size());

  auto over = std::make_shared<std::atomic<bool>>(false);
  std::thread watcher([controlFd, over] {
    // Any byte or the end of the control connection ends the forward.
    char ignored = 0;
    while (waitReadable(controlFd, *over)) {
      if (::recv(controlFd, &ignored, 1, 0) <= 0) break;
    }
    *over = true;
  });
  while (listener.get() >= 0 && waitReadable(listener.get(), *over)) {
    const int client = ::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) std::thread(relay, client, backendPort, context, over).detach();
  }
  *over = true;
  watcher.join();
  const std::lock_guard<std::mutex> guard(idleLock);
  --openControls;
  lastControlClosed = Clock::now();
}

void onTerminate(int) { stopping = true; }

}  // namespace

int main(int argc, char** argv) {
  std::string cert, key, portFile;
  long idleExitSeconds = 600;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--cert")
      cert = argv[i + 1];
    else if (option == "--key")
      key = argv[i + 1];
    else if (option == "--port-file")
      portFile = argv[i + 1];
    else if (option == "--idle-exit")
      idleExitSeconds = std::strtol(argv[i + 1], nullptr, 10);
  }
  if (cert.empty() || key.empty() || portFile.empty()) {
    std::fprintf(stderr, "usage: %s --cert CERT --key KEY --port-file FILE [--idle-exit SECONDS]\n",
                 argv[0]);
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGTERM, onTerminate);
  ::signal(SIGINT, onTerminate);

  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (context == nullptr || SSL_CTX_use_certificate_chain_file(context, cert.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1) {
    ERR_print_errors_fp(stderr);
    return 1;
  }
  int controlPort = 0;
  const Socket controls(listenOnLoopback(controlPort));
  if (controls.get() < 0) return 1;
  // Written whole under another name first, so that a reader never sees half a port.
  const std::string partial = portFile + ".partial";
  FILE* file = std::fopen(partial.c_str(), "w");
  if (file == nullptr) return 1;
  std::fprintf(file, "%d\n", controlPort);
  std::fclose(file);
  if (std::rename(partial.c_str(), portFile.c_str()) != 0) return 1;

  while (!stopping) {
    pollfd waiting{controls.get(), POLLIN, 0};
    if (::poll(&waiting, 1, 500) > 0) {
      const int fd = ::accept4(controls.get(), nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) std::thread(control, fd, context).detach();
      continue;
    }
    const std::lock_guard<std::mutex> guard(idleLock);
    if (openControls == 0 &&
        Clock::now() - lastControlClosed > std::chrono::seconds(idleExitSeconds)) {
      break;
    }
  }
  std::remove(portFile.c_str());
  return 0;
}
