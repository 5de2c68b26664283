// A Unix-domain stream socket at a file in a folder, for one user: one process listens,
// others connect, and a connection is the whole message (single_instance.h). Plain
// POSIX sockets with QtCore's QSocketNotifier: Qt Network's QLocalServer does the same,
// but its library tree (libproxy, Kerberos, GSSAPI) would be loaded at every start.
//
// A socket address holds at most 107 bytes of path. A longer one (a deep runtime
// folder) is reached through the folder opened beforehand, /proc/self/fd/<n>/<name>;
// where even that fails, nothing listens and nothing connects, so the caller can run
// as if it were alone.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace larkbox::app {

// Connects to the socket file `name` in `folder` and closes the connection at once;
// true when a listener took it. Never waits: false when nobody listens (no file, a
// file nobody listens on) or the listener's queue is full.
bool connectToLocalSocket(const QString& folder, const QString& name);

// Listens on the socket file `name` in `folder` from construction to destruction and
// runs onConnection on the calling thread's event loop for each connection made by a
// process of the same user (those of other users are closed unheard). The file is
// readable and writable by the user alone, and removed by the destructor. A file
// already at that place (left by a listener that crashed) is replaced: the caller
// makes sure no other listener runs (single_instance.h holds a lock for it).
class LocalSocketListener final {
 public:
  LocalSocketListener(const QString& folder, const QString& name,
                      std::function<void()> onConnection);
  ~LocalSocketListener();
  LocalSocketListener(const LocalSocketListener&) = delete;
  LocalSocketListener& operator=(const LocalSocketListener&) = delete;

  // False when it could not listen (a folder it cannot open or write in).
  bool listening() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace larkbox::app
