#include "app/single_instance.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include "app/main_window.h"
#include "app/run_program.h"
#include "app/window_activation.h"

namespace larkbox::app {
namespace {

// The user's runtime folder ($XDG_RUNTIME_DIR; Qt makes a private one in the temporary
// folder where that is not set): private to the user, emptied at log-out.
QString runtimeFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return folder.isEmpty() ? QDir::tempPath() : folder;
}

// The first window forward (window_activation.h); a box open over it (the exit
// question, a preset's preview) comes forward above it, with the keyboard.
void bringWindowForward() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<MainWindow*>(widget);
    if (window != nullptr && window->isVisible()) bringForward(*window);
  }
  if (QWidget* box = QApplication::activeModalWidget()) bringForward(*box);
}

// The later start's side: a connection is the whole request.
bool askFirstToComeForward(const QString& socketName) {
  constexpr int kTryForMs = 3000;
  QElapsedTimer trying;
  trying.start();
  while (trying.elapsed() < kTryForMs) {
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (socket.waitForConnected(500)) {
      socket.disconnectFromServer();
      return true;
    }
    // The first one holds the lock but does not listen yet: it is still starting.
    QThread::msleep(100);
  }
  return false;
}

}  // namespace

int runProgramOnce(const ProgramConstants& constants) {
  const QDir folder(runtimeFolder());
  QLockFile lock(folder.filePath(QStringLiteral("larkbox.lock")));
  // Only a holder that is gone makes the lock stale, never the lock's age: the first
  // larkbox may run for days.
  lock.setStaleLockTime(0);
  const QString socketName = folder.filePath(QStringLiteral("larkbox.socket"));
  if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError) {
    askFirstToComeForward(socketName);
    return 0;
  }
  QLocalServer server;
  server.setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(&server, &QLocalServer::newConnection, [&server] {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
      socket->deleteLater();
      bringWindowForward();
    }
  });
  if (lock.isLocked()) {
    // A socket file left by a larkbox that crashed is in the way of listening.
    QLocalServer::removeServer(socketName);
    server.listen(socketName);
  }
  return runProgram(constants);
}

}  // namespace larkbox::app
