// The real program's start-up as main.cpp runs it, ended after the first paint of
// its window. The close goes through as a confirmed destruction would, so startUp
// runs to its end (exit handlers included) and returns its exit code.
//
//   larkbox_startup_probe [--image-host refusing|silent] [--hanging-look-up]
//                         [--data-folder DIR [--keep]]
//
// --image-host: the default avatar's host refuses at once (a closed loopback port,
// the default) or accepts and never says a word (a slow or blocked image network).
// --hanging-look-up: after the first paint, a look-up is started against a service
// that accepts and never answers, and the delay of events posted to the window's
// thread is measured while it hangs ("posted-delay-ms <median> <max>").
// --data-folder: stands for the user's data folder, where the window keeps its pictures
// as drawn (an empty folder is a first start); without it, the window keeps none.
// --keep: the window stays up a second after the measure (LARKBOX_BENCH_HOLD_MS), so
// that what it drew is kept for the starts after.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/run_program.h"
#include "bench/app/first_paint.h"

namespace {

// Confirms the close without asking, as the OK of the exit box does.
class ConfirmedClose final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      if (auto* window = qobject_cast<larkbox::app::MainWindow*>(watched)) window->destroyLater();
    }
    return false;
  }
};

// A loopback port that takes connections into its backlog and never answers.
int silentPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(fd, 16);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

larkbox::app::MainWindow* mainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<larkbox::app::MainWindow*>(widget)) return window;
  }
  return nullptr;
}

// The decoded pictures the window holds at its first paint: the bench adds them to the
// memory allowance.
void reportPictureBytes() {
  if (larkbox::app::MainWindow* window = mainWindow()) {
    std::printf("picture-bytes %lld\n", static_cast<long long>(window->heldPictureBytes()));
  }
}

void click(QWidget* widget) {
  const QPointF centre = QRectF(widget->rect()).center();
  QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QCoreApplication::sendEvent(widget, &release);
}

// Starts a look-up that hangs, then posts an event every 20 ms and measures how long
// each waits before the window's thread runs it.
void measurePostedDelays() {
  larkbox::app::MainWindow* window = mainWindow();
  if (window == nullptr) return;
  window->setContent(larkbox::ControlId::NameBox, "LarkHunter");
  click(window->controlWidget(larkbox::ControlId::Avatar));
  if (!window->busy()) std::printf("look-up did not start\n");

  std::vector<double> delays;
  QEventLoop loop;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    QElapsedTimer posted;
    posted.start();
    QMetaObject::invokeMethod(
        qApp,
        [&delays, posted, &loop] {
          delays.push_back(static_cast<double>(posted.nsecsElapsed()) / 1e6);
          if (delays.size() == 50) loop.quit();
        },
        Qt::QueuedConnection);
  });
  ticker.start(20);
  loop.exec();
  std::sort(delays.begin(), delays.end());
  std::printf("posted-delay-ms %.3f %.3f\n", delays[delays.size() / 2], delays.back());
  if (!window->busy()) std::printf("look-up ended early\n");
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  bool silentImageHost = false;
  bool hangingLookUp = false;
  std::string dataFolder;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--image-host") == 0 && i + 1 < argc) {
      silentImageHost = std::strcmp(argv[++i], "silent") == 0;
    } else if (std::strcmp(argv[i], "--hanging-look-up") == 0) {
      hangingLookUp = true;
    } else if (std::strcmp(argv[i], "--data-folder") == 0 && i + 1 < argc) {
      dataFolder = argv[++i];
    } else if (std::strcmp(argv[i], "--keep") == 0) {
      qputenv("LARKBOX_BENCH_HOLD_MS", "1000");
    }
  }
  larkbox::bench::FirstPaintReporter reporter([hangingLookUp] {
    reportPictureBytes();
    if (hangingLookUp) measurePostedDelays();
  });
  ConfirmedClose confirmed;
  application.installEventFilter(&confirmed);
  application.installEventFilter(&reporter);
  larkbox::ProgramConstants constants = larkbox::ProgramConstants::fromBuild();
  // No request leaves the machine while we measure: the hosts are closed or silent
  // loopback ports.
  const std::string silent = "127.0.0.1:" + std::to_string(silentPort());
  constants.statsServiceHost = hangingLookUp ? silent : "127.0.0.1:1";
  constants.imageNetworkHost = silentImageHost ? silent : "127.0.0.1:1";
  constants.settingsFolder = std::string();  // no API key, so the look-up stays on those hosts
  // Never the machine's own data folder: a folder of the bench's, or none at all.
  constants.dataFolder = larkbox::Text(dataFolder);
  return larkbox::app::runProgram(constants);
}
