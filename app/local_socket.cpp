#include "app/local_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace larkbox::app {
namespace {

// A file descriptor, closed with its owner.
class Descriptor final {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Where the socket file lies: its folder, held open, the file's name in it, and the
// address by which bind and connect reach it.
struct SocketPlace final {
  Descriptor folder;
  std::string name;
  sockaddr_un address{};

  // The path ends with a zero byte, so the whole structure may be given.
  const sockaddr* socketAddress() const { return reinterpret_cast<const sockaddr*>(&address); }
  static constexpr socklen_t addressLength() { return sizeof(sockaddr_un); }
};

bool fitsAnAddress(const std::string& path) { return path.size() < sizeof(sockaddr_un::sun_path); }

// The place of `name` in `folder`; none when the folder cannot be opened or neither its
// path nor the way through the opened folder fits an address.
std::optional<SocketPlace> socketPlace(const QString& folder, const QString& name) {
  SocketPlace place;
  const QByteArray folderPath = QFile::encodeName(folder);
  place.folder = Descriptor(open(folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!place.folder.valid()) return std::nullopt;
  place.name = QFile::encodeName(name).toStdString();
  std::string path = QFile::encodeName(QDir(folder).filePath(name)).toStdString();
  if (!fitsAnAddress(path))
    path = "/proc/self/fd/" + std::to_string(place.folder.get()) + '/' + place.name;
  if (!fitsAnAddress(path)) return std::nullopt;
  place.address.sun_family = AF_UNIX;
  std::memcpy(place.address.sun_path, path.c_str(), path.size() + 1);
  return place;
}

Descriptor streamSocket() {
  return Descriptor(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

// Whether the process at the other end of a connection runs as this one's user.
bool sameUser(int connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == geteuid();
}

}  // namespace

bool connectToLocalSocket(const QString& folder, const QString& name) {
  const std::optional<SocketPlace> place = socketPlace(folder, name);
  if (!place) return false;
  const Descriptor socket = streamSocket();
  // Non-blocking: a listener whose queue is full answers "try again" instead of
  // holding this start.
  return socket.valid() &&
         connect(socket.get(), place->socketAddress(), place->addressLength()) == 0;
}

struct LocalSocketListener::State final {
  std::optional<SocketPlace> place;  // set once the file is ours to remove
  Descriptor socket;
  std::unique_ptr<QSocketNotifier> notifier;
  std::function<void()> onConnection;

  void acceptAll() const {
    for (;;) {
      const Descriptor connection(accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!connection.valid()) return;  // none left waiting
      if (sameUser(connection.get())) onConnection();
    }
  }
};

LocalSocketListener::LocalSocketListener(const QString& folder, const QString& name,
                                         std::function<void()> onConnection)
    : state_(std::make_unique<State>()) {
  state_->onConnection = std::move(onConnection);
  std::optional<SocketPlace> place = socketPlace(folder, name);
  Descriptor socket = streamSocket();
  if (!place || !socket.valid()) return;
  // A file left by a listener that crashed would keep bind from making ours.
  unlinkat(place->folder.get(), place->name.c_str(), 0);
  if (bind(socket.get(), place->socketAddress(), place->addressLength()) != 0) return;
  state_->place = std::move(place);
  // Connecting needs write permission on the file: the user's alone. A connection made
  // before the mode is set is still checked for its user when accepted.
  if (fchmodat(state_->place->folder.get(), state_->place->name.c_str(), S_IRUSR | S_IWUSR, 0) !=
          0 ||
      listen(socket.get(), SOMAXCONN) != 0) {
    return;
  }
  state_->socket = std::move(socket);
  state_->notifier = std::make_unique<QSocketNotifier>(state_->socket.get(), QSocketNotifier::Read);
  QObject::connect(state_->notifier.get(), &QSocketNotifier::activated,
                   [state = state_.get()] { state->acceptAll(); });
}

LocalSocketListener::~LocalSocketListener() {
  state_->notifier.reset();
  if (state_->place) unlinkat(state_->place->folder.get(), state_->place->name.c_str(), 0);
}

bool LocalSocketListener::listening() const { return state_->notifier != nullptr; }

}  // namespace larkbox::app
