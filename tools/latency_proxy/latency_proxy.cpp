#include "tools/latency_proxy/latency_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <list>
#include <vector>

namespace larkbox::tools {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes read per call, and the most a direction holds back before it stops reading
// (the sender then waits, as on a full line).
constexpr std::size_t kReadBytes = 64 * 1024;
constexpr std::size_t kMostHeldBytes = 8 * 1024 * 1024;

// Bytes to pass on at a time; an empty chunk is the end of the stream.
struct Chunk {
  Clock::time_point due;
  std::string bytes;
  std::size_t sent = 0;
};

// One way of a connection: what was read from `from`, waiting to go to `to`.
struct Direction {
  int from = -1;
  int to = -1;
  // Before this, a line would still be setting the connection up: what is read is
  // held until then, and half a round trip more.
  Clock::time_point opens;
  std::deque<Chunk> held;
  std::size_t heldBytes = 0;
  bool readEnded = false;  // the end of the stream was read (and is held as a chunk)
  bool passedEnd = false;  // ... and passed on
};

struct Link {
  int client = -1;
  int server = -1;
  Direction up;    // client to server
  Direction down;  // server to client
  bool broken = false;
  ~Link() {
    if (client >= 0) ::close(client);
    if (server >= 0) ::close(server);
  }
};

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Passes on what is due; false when the other side is gone.
bool passDue(Direction& direction, Clock::time_point now) {
  while (!direction.held.empty() && direction.held.front().due <= now) {
    Chunk& chunk = direction.held.front();
    if (chunk.bytes.empty()) {
      ::shutdown(direction.to, SHUT_WR);
      direction.passedEnd = true;
      direction.held.pop_front();
      continue;
    }
    const ssize_t sent = ::send(direction.to, chunk.bytes.data() + chunk.sent,
                                chunk.bytes.size() - chunk.sent, MSG_NOSIGNAL);
    if (sent < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    chunk.sent += static_cast<std::size_t>(sent);
    if (chunk.sent < chunk.bytes.size()) return true;  // the socket is full for now
    direction.heldBytes -= chunk.bytes.size();
    direction.held.pop_front();
  }
  return true;
}

// Reads what has arrived and holds it for half a round trip, counted from when the
// direction may send at all; false on a reset.
bool readArrived(Direction& direction, Clock::duration delay) {
  char buffer[kReadBytes];
  const ssize_t got = ::recv(direction.from, buffer, sizeof buffer, 0);
  if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  const Clock::time_point due = std::max(Clock::now(), direction.opens) + delay;
  if (got == 0) {
    direction.readEnded = true;
    direction.held.push_back(Chunk{due, {}, 0});
    return true;
  }
  direction.held.push_back(Chunk{due, std::string(buffer, static_cast<std::size_t>(got)), 0});
  direction.heldBytes += static_cast<std::size_t>(got);
  return true;
}

bool wantsToRead(const Direction& direction) {
  return !direction.readEnded && direction.heldBytes < kMostHeldBytes;
}

bool waitsToWrite(const Direction& direction, Clock::time_point now) {
  return !direction.held.empty() && direction.held.front().due <= now;
}

}  // namespace

struct LatencyProxy::Loop {
  int listener = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  sockaddr_storage target{};
  socklen_t targetLength = 0;
  std::atomic<bool> stopping{false};
  std::list<Link> links;

  ~Loop() {
    for (const int fd : {listener, wakeRead, wakeWrite}) {
      if (fd >= 0) ::close(fd);
    }
  }

  // A new connection and its own to the target; a target that refuses closes it again
  // (counted all the same: it was accepted).
  void accept(Clock::duration roundTrip, std::atomic<int>& accepted,
              const std::function<void(int)>& observer) {
    const int client = ::accept(listener, nullptr, nullptr);
    if (client < 0) return;
    const int count = ++accepted;
    if (observer) observer(count);
    const int server = ::socket(target.ss_family, SOCK_STREAM, 0);
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&target), targetLength) != 0) {
      if (server >= 0) ::close(server);
      ::close(client);
      return;
    }
    const int yes = 1;
    for (const int fd : {client, server}) {
      setNonBlocking(fd);
      // Each chunk goes when it is due, not when Nagle's algorithm would send it.
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    }
    Link& link = links.emplace_back();
    link.client = client;
    link.server = server;
    link.up.from = link.down.to = client;
    link.up.to = link.down.from = server;
    // The client's first bytes wait for the handshake a real line makes them wait
    // for: the connect returned at once on loopback, the SYN's answer would take a
    // round trip.
    link.up.opens = Clock::now() + roundTrip;
  }

  // Passes on what is due, drops the links that are over, and says until when nothing
  // is due.
  Clock::time_point passDueChunks(Clock::time_point now) {
    Clock::time_point next = now + std::chrono::seconds(1);
    for (Link& link : links) {
      for (Direction* direction : {&link.up, &link.down}) {
        if (!passDue(*direction, now)) link.broken = true;
        if (!direction->held.empty() && direction->held.front().due > now)
          next = std::min(next, direction->held.front().due);
      }
    }
    links.remove_if(
        [](const Link& link) { return link.broken || (link.up.passedEnd && link.down.passedEnd); });
    return next;
  }

  void run(Clock::duration roundTrip, std::atomic<int>& accepted,
           const std::function<void(int)>& observer) {
    const Clock::duration delay = roundTrip / 2;
    std::vector<pollfd> watched;
    // Whose socket each watched one after the first two is; no direction: a socket
    // watched for room to write.
    std::vector<std::pair<Link*, Direction*>> owners;
    while (!stopping) {
      const Clock::time_point now = Clock::now();
      const Clock::time_point next = passDueChunks(now);
      watched.assign({{wakeRead, POLLIN, 0}, {listener, POLLIN, 0}});
      owners.clear();
      for (Link& link : links) {
        for (Direction* direction : {&link.up, &link.down}) {
          if (wantsToRead(*direction)) {
            watched.push_back({direction->from, POLLIN, 0});
            owners.emplace_back(&link, direction);
          }
          if (waitsToWrite(*direction, now)) {
            watched.push_back({direction->to, POLLOUT, 0});
            owners.emplace_back(&link, nullptr);
          }
        }
      }
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
      ::poll(watched.data(), watched.size(), static_cast<int>(std::max<long long>(wait, 0)));
      for (std::size_t i = 2; i < watched.size(); ++i) {
        const auto [link, direction] = owners[i - 2];
        if (direction != nullptr && (watched[i].revents & (POLLIN | POLLHUP | POLLERR)) &&
            !readArrived(*direction, delay)) {
          link->broken = true;
        }
      }
      if (watched[1].revents & POLLIN) accept(roundTrip, accepted, observer);
    }
  }
};

LatencyProxy::LatencyProxy(LatencyProxyOptions options) : options_(std::move(options)) {}

LatencyProxy::~LatencyProxy() { stop(); }

void LatencyProxy::onAccepted(std::function<void(int)> observer) {
  observer_ = std::move(observer);
}

bool LatencyProxy::start() {
  if (loop_) return true;
  auto loop = std::make_unique<Loop>();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(options_.targetPort);
  if (::getaddrinfo(options_.targetHost.c_str(), service.c_str(), &hints, &found) != 0)
    return false;
  std::copy_n(reinterpret_cast<const char*>(found->ai_addr), found->ai_addrlen,
              reinterpret_cast<char*>(&loop->target));
  loop->targetLength = found->ai_addrlen;
  ::freeaddrinfo(found);

  loop->listener = ::socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  ::setsockopt(loop->listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<unsigned short>(options_.listenPort));
  socklen_t length = sizeof address;
  int pipe[2];
  if (loop->listener < 0 ||
      ::bind(loop->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(loop->listener, 64) != 0 ||
      ::getsockname(loop->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe(pipe) != 0) {
    return false;
  }
  loop->wakeRead = pipe[0];
  loop->wakeWrite = pipe[1];
  setNonBlocking(loop->listener);
  port_ = ntohs(address.sin_port);
  loop_ = std::move(loop);
  thread_ = std::thread([this] { loop_->run(options_.roundTrip, accepted_, observer_); });
  return true;
}

void LatencyProxy::stop() {
  if (!loop_) return;
  loop_->stopping = true;
  const char wake = 0;
  static_cast<void>(::write(loop_->wakeWrite, &wake, 1));
  if (thread_.joinable()) thread_.join();
  loop_.reset();
}

}  // namespace larkbox::tools
