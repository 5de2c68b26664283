#include "app/single_instance.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <optional>

#include "app/local_socket.h"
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

QString socketName() { return QStringLiteral("larkbox.socket"); }

// The later start's side: a connection is the whole request.
bool askFirstToComeForward(const QString& folder) {
  constexpr int kTryForMs = 3000;
  QElapsedTimer trying;
  trying.start();
  while (trying.elapsed() < kTryForMs) {
    if (connectToLocalSocket(folder, socketName())) return true;
    // The first one holds the lock but does not listen yet: it is still starting.
    QThread::msleep(100);
  }
  return false;
}

}  // namespace

int runProgramOnce(const ProgramConstants& constants) {
  const QString folder = runtimeFolder();
  QLockFile lock(QDir(folder).filePath(QStringLiteral("larkbox.lock")));
  // Only a holder that is gone makes the lock stale, never the lock's age: the first
  // larkbox may run for days.
  lock.setStaleLockTime(0);
  if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError) {
    askFirstToComeForward(folder);
    return 0;
  }
  // Destroyed before the lock is released: the socket file goes first.
  std::optional<LocalSocketListener> listener;
  if (lock.isLocked()) {
    listener.emplace(folder, socketName(), bringWindowForward);
    // Later starts could not reach this one, so they must not find the lock held
    // either: each runs as if it were alone.
    if (!listener->listening()) lock.unlock();
  }
  return runProgram(constants);
}

}  // namespace larkbox::app
