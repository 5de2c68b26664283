#include "web/relay_lane_windows.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace larkbox {
namespace {

// Bytes held for a side before the lane stops reading from the other: the server
// cannot push more into the process than this ahead of WinINet's reads.
constexpr std::size_t kMaxPending = 256 * 1024;
constexpr int kReadBytes = 64 * 1024;

bool wouldBlock() { return ::WSAGetLastError() == WSAEWOULDBLOCK; }

}  // namespace

bool waitOnRelaySockets(RelayWaitSets& sets, std::chrono::microseconds wait) {
  const long long micros = std::max<long long>(0, wait.count());
  timeval timeout{static_cast<long>(micros / 1000000), static_cast<long>(micros % 1000000)};
  return ::select(0, &sets.readable, &sets.writable, &sets.failed, &timeout) != SOCKET_ERROR;
}

bool relaySocketsStarted() {
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

void closeRelaySocket(SOCKET& socket) {
  if (socket != INVALID_SOCKET) ::closesocket(socket);
  socket = INVALID_SOCKET;
}

bool makeNonBlocking(SOCKET socket) {
  u_long on = 1;
  return ::ioctlsocket(socket, FIONBIO, &on) == 0;
}

// The server's addresses, found on a thread of its own; shared with that thread, which
// may still be looking when the lane is gone.
struct RelayLane::Addresses final {
  std::mutex lock;
  bool found = false;
  std::vector<std::pair<sockaddr_storage, int>> list;
};

struct RelayLane::Lookup final {
  std::shared_ptr<Addresses> addresses;
  std::string host;
  std::string port;
};

DWORD WINAPI RelayLane::findAddresses(void* parameter) {
  const std::unique_ptr<Lookup> lookup(static_cast<Lookup*>(parameter));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  std::vector<std::pair<sockaddr_storage, int>> list;
  if (::getaddrinfo(lookup->host.c_str(), lookup->port.c_str(), &hints, &found) == 0) {
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
      sockaddr_storage address{};
      const int size = static_cast<int>(std::min<std::size_t>(entry->ai_addrlen, sizeof address));
      std::copy_n(reinterpret_cast<const char*>(entry->ai_addr), size,
                  reinterpret_cast<char*>(&address));
      list.emplace_back(address, size);
    }
    ::freeaddrinfo(found);
  }
  const std::lock_guard<std::mutex> guard(lookup->addresses->lock);
  lookup->addresses->list = std::move(list);
  lookup->addresses->found = true;
  return 0;
}

RelayLane::RelayLane(RelayMode mode, const RelayUpstream& upstream)
    : mode_(mode), stream_(mode), addresses_(std::make_shared<Addresses>()) {
  if (!relaySocketsStarted()) {
    end();
    return;
  }
  // A name in brackets is an IPv6 address as a URL writes it.
  std::string host = upstream.host;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  // A thread of the system's own, not std::thread: a detached thread of the C++
  // runtime's threads library (winpthreads) could crash the process when it ended while
  // many others started and ended (seen under Wine with requests side by side).
  auto lookup = std::make_unique<Lookup>(Lookup{addresses_, host, std::to_string(upstream.port)});
  HANDLE thread = ::CreateThread(nullptr, 0, &RelayLane::findAddresses, lookup.get(), 0, nullptr);
  if (thread == nullptr) {
    end();
    return;
  }
  static_cast<void>(lookup.release());  // the thread's now
  ::CloseHandle(thread);
}

RelayLane::~RelayLane() { end(); }

void RelayLane::attach(SOCKET client) {
  client_ = client;
  if (!makeNonBlocking(client_)) end();
}

void RelayLane::end() {
  state_ = State::Ended;
  if (client_ != INVALID_SOCKET && !clientShut_) {
    // The client is reset rather than told the answer is over: an unreachable server,
    // a refused certificate or a transfer that gives up must fail WinINet's call, not
    // read as an empty answer.
    linger abort{1, 0};
    ::setsockopt(client_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
                 sizeof abort);
  }
  closeRelaySocket(client_);
  closeRelaySocket(server_);
  toServer_.clear();
  toClient_.clear();
}

void RelayLane::refuse(std::string reply) {
  refusing_ = true;
  closeRelaySocket(server_);
  toServer_.clear();
  toClient_ = std::move(reply);
}

void RelayLane::restartCounts() {
  fromServer_ = 0;
  lastActivity_ = Clock::now();
}

void RelayLane::startConnecting() {
  std::vector<std::pair<sockaddr_storage, int>> list;
  {
    const std::lock_guard<std::mutex> guard(addresses_->lock);
    if (!addresses_->found) return;
    list = addresses_->list;
  }
  closeRelaySocket(server_);
  while (nextAddress_ < list.size()) {
    const auto& [address, size] = list[nextAddress_++];
    server_ = ::socket(address.ss_family, SOCK_STREAM, IPPROTO_TCP);
    if (server_ == INVALID_SOCKET || !makeNonBlocking(server_)) {
      closeRelaySocket(server_);
      continue;
    }
    if (::connect(server_, reinterpret_cast<const sockaddr*>(&address), size) == 0 ||
        wouldBlock()) {
      state_ = State::Connecting;
      return;
    }
    closeRelaySocket(server_);
  }
  end();  // no address, or none that takes a connection
}

void RelayLane::finishConnecting(bool writable, bool failed) {
  if (failed) {
    state_ = State::Resolving;  // the next address, if there is one
    startConnecting();
    return;
  }
  if (!writable) return;
  state_ = State::Connected;
  reachedServer_ = true;
  lastActivity_ = Clock::now();
  if (!heldReply_.empty()) {
    // The answer goes out only now, so that a server that cannot be reached fails
    // the client's CONNECT rather than its request.
    tunnelOpen_.store(true);
    toClient_ += heldReply_;
    heldReply_.clear();
  }
}

void RelayLane::readClient() {
  char buffer[kReadBytes];
  const int got = ::recv(client_, buffer, sizeof buffer, 0);
  if (got < 0 && wouldBlock()) return;
  if (got <= 0) {
    clientDone_ = true;
    return;
  }
  lastActivity_ = Clock::now();
  // Checked after the read: whatever the client wrote once the certificate was refused
  // (the request) is read only now, and goes nowhere.
  if (refused_.load() || answered_.load()) {
    end();
    return;
  }
  const RelayClientStream::Step step =
      stream_.take(std::string_view(buffer, static_cast<std::size_t>(got)));
  if (step.failed) {
    end();
    return;
  }
  toServer_ += step.toServer;
  if (!step.toClient.empty()) {
    if (connected()) {
      tunnelOpen_.store(true);
      toClient_ += step.toClient;
    } else {
      heldReply_ += step.toClient;
    }
  }
}

void RelayLane::readServer() {
  char buffer[kReadBytes];
  const auto room =
      static_cast<int>(std::min<std::uint64_t>(sizeof buffer, allowed_ - fromServer_));
  const int got = ::recv(server_, buffer, room, 0);
  if (got < 0 && wouldBlock()) return;
  if (got <= 0) {
    serverDone_ = true;
    return;
  }
  lastActivity_ = Clock::now();
  fromServer_ += static_cast<std::uint64_t>(got);
  toClient_.append(buffer, static_cast<std::size_t>(got));
}

void RelayLane::serveRefusal(const fd_set& readable) {
  if (FD_ISSET(client_, &readable)) {
    char buffer[kReadBytes];
    const int got = ::recv(client_, buffer, sizeof buffer, 0);
    if (got == 0 || (got < 0 && !wouldBlock())) clientDone_ = true;
  }
  while (!toClient_.empty()) {
    const int sent = ::send(client_, toClient_.data(), static_cast<int>(toClient_.size()), 0);
    if (sent <= 0) break;
    toClient_.erase(0, static_cast<std::size_t>(sent));
  }
  if (toClient_.empty() && !clientShut_) {
    ::shutdown(client_, SD_SEND);
    clientShut_ = true;
  }
  if (clientDone_ && clientShut_) end();
}

void RelayLane::writePending() {
  const auto drain = [this](SOCKET socket, std::string& pending) {
    while (!pending.empty()) {
      const int sent =
          ::send(socket, pending.data(),
                 static_cast<int>(std::min<std::size_t>(pending.size(), kReadBytes)), 0);
      if (sent <= 0) return sent < 0 && wouldBlock();
      lastActivity_ = Clock::now();
      pending.erase(0, static_cast<std::size_t>(sent));
    }
    return true;
  };
  if (client_ != INVALID_SOCKET && !drain(client_, toClient_)) clientDone_ = serverDone_ = true;
  if (state_ == State::Connected && !drain(server_, toServer_)) clientDone_ = serverDone_ = true;
  if (!passEnds_) return;
  // An end on one side reaches the other once everything before it has.
  if (serverDone_ && toClient_.empty() && client_ != INVALID_SOCKET && !clientShut_) {
    ::shutdown(client_, SD_SEND);
    clientShut_ = true;
  }
  if (clientDone_ && toServer_.empty() && state_ == State::Connected && !serverShut_) {
    ::shutdown(server_, SD_SEND);
    serverShut_ = true;
  }
  if (clientDone_ && serverDone_ && toClient_.empty()) end();
}

bool RelayLane::watch(fd_set& readable, fd_set& writable, fd_set& failed) {
  if (refusing_) {
    if (state_ == State::Ended || client_ == INVALID_SOCKET) return false;
    if (!clientDone_) FD_SET(client_, &readable);
    if (!toClient_.empty()) FD_SET(client_, &writable);
    return false;
  }
  if (refused_.load()) end();
  if (state_ == State::Resolving) startConnecting();
  if (state_ == State::Ended) return false;
  if (client_ != INVALID_SOCKET) {
    if (!clientDone_ && toServer_.size() < kMaxPending) FD_SET(client_, &readable);
    if (!toClient_.empty()) FD_SET(client_, &writable);
  }
  if (state_ == State::Connecting) {
    FD_SET(server_, &writable);
    FD_SET(server_, &failed);
  } else if (state_ == State::Connected) {
    if (!serverDone_ && toClient_.size() < kMaxPending && fromServer_ < allowed_) {
      FD_SET(server_, &readable);
    }
    if (!toServer_.empty()) FD_SET(server_, &writable);
  }
  return state_ == State::Resolving;
}

void RelayLane::serve(const fd_set& readable, const fd_set& writable, const fd_set& failed) {
  if (state_ == State::Ended) return;
  if (refusing_) {
    serveRefusal(readable);
    return;
  }
  if (state_ == State::Connecting) {
    finishConnecting(FD_ISSET(server_, &writable) != 0, FD_ISSET(server_, &failed) != 0);
    if (state_ == State::Ended) return;
  }
  if (client_ != INVALID_SOCKET && FD_ISSET(client_, &readable)) readClient();
  if (state_ == State::Ended) return;
  if (state_ == State::Connected && FD_ISSET(server_, &readable)) readServer();
  writePending();
}

}  // namespace larkbox
