// The real program's start-up as main.cpp runs it, ended after the first paint of
// its window. The close goes through as a confirmed destruction would, so startUp
// runs to its end (exit handlers included) and returns its exit code.
#include <QApplication>
#include <cstdio>

#include "app/main_window.h"
#include "app/start_up.h"
#include "bench/app/first_paint.h"

namespace {

// Confirms the close without asking, as the OK of the exit box does.
class ConfirmedClose final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      if (auto* window = qobject_cast<larkbox::MainWindow*>(watched)) window->destroyLater();
    }
    return false;
  }
};

// The decoded pictures the window holds at its first paint: the bench adds them to the
// memory allowance.
void reportPictureBytes() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<larkbox::MainWindow*>(widget)) {
      std::printf("picture-bytes %lld\n", static_cast<long long>(window->heldPictureBytes()));
    }
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  larkbox::bench::FirstPaintReporter reporter(&reportPictureBytes);
  ConfirmedClose confirmed;
  application.installEventFilter(&confirmed);
  application.installEventFilter(&reporter);
  larkbox::ProgramConstants constants = larkbox::ProgramConstants::fromBuild();
  // No request leaves the machine while we measure: the created event's avatar
  // download meets a closed loopback port at once.
  constants.statsServiceHost = "127.0.0.1:1";
  constants.imageNetworkHost = "127.0.0.1:1";
  return larkbox::startUp(constants);
}
